// libFuzzer target: the command line end to end. The input, split at NUL bytes, is argv after
// the program's name. Checked against a reference: empty arguments are dropped; an option
// counts only as the first argument (--service takes only --device WHICH after it); otherwise the
// first must parse as a duration, and every later one must be a command word, which the reference
// matches by folding ASCII case with a bit (A-Z and a-z differ only in 0x20). The argument check
// must give the error's text. A chain of actions is only held to its shape: no more actions than
// arguments, finite degrees, counts in range, and an error that names the action options' fault.
#include "ActionArguments.h"
#include "ArgumentCheck.h"
#include "CommandWords.h"
#include "ControlState.h"
#include "IntegerText.h"
#include "Invocation.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::optional<korvanel::Selector> referenceWord(std::string_view word)
{
    using korvanel::Selector;
    struct Word {
        std::string_view text;
        Selector selector;
    };
    static constexpr std::array<Word, 6> words{{{"up", Selector::Up},
                                                {"down", Selector::Down},
                                                {"left", Selector::Left},
                                                {"right", Selector::Right},
                                                {"fire", Selector::Fire},
                                                {"slow", Selector::Slow}}};
    for (const Word &w : words) {
        if (word.size() != w.text.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < w.text.size(); ++i)
            same = same && (static_cast<unsigned char>(word[i]) | 0x20u) == std::uint8_t(w.text[i]);
        if (same)
            return w.selector;
    }
    return std::nullopt;
}

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        pieces.push_back(input.substr(start, end - start));
        start = end + 1;
    }

    for (const std::string &piece : pieces) {
        if (korvanel::selectorForWord(piece) != referenceWord(piece))
            fail("selectorForWord disagrees with the reference on", piece);
    }

    std::vector<const char *> argv{"korvanel"};
    std::vector<std::string> kept;
    for (const std::string &piece : pieces) {
        argv.push_back(piece.c_str());
        // The one empty argument kept is the launcher right after a leading --device, or after
        // --device right after a leading --service.
        const bool afterDevice =
            (kept.size() == 1 && kept.front() == "--device") ||
            (kept.size() == 2 && kept.front() == "--service" && kept.back() == "--device");
        if (!piece.empty() || afterDevice)
            kept.push_back(piece);
    }
    const std::vector<std::string> args =
        korvanel::programArguments(static_cast<int>(argv.size()), argv.data());
    if (args != kept)
        fail("programArguments kept other arguments than the non-empty ones of", input);

    using namespace korvanel;
    const Invocation invocation = parseInvocation(static_cast<int>(argv.size()), argv.data());
    if (kept.size() > 1 && kept.front() == "--service") {
        // Its launcher after it, or an error of its own: never the service with more unread.
        const bool withDevice =
            kept.size() == 3 && kept[1] == "--device" && !kept[2].starts_with("--");
        const auto *error = std::get_if<ArgumentError>(&invocation);
        if (withDevice ? invocation != Invocation(ServeOnBus{kept[2]})
                       : !(error && error->inChain() &&
                           CheckArguments(invocation) == argumentErrorText(*error)))
            fail("--service with more after it gave another answer than the reference for", input);
        return 0;
    }
    if (!kept.empty() && kept.front() == "--device") {
        // The actions or --service after it, or the fault of a chain.
        const auto *error = std::get_if<ArgumentError>(&invocation);
        if (!std::holds_alternative<ActionChain>(invocation) &&
            !std::holds_alternative<ServeOnBus>(invocation) && !(error && error->inChain()))
            fail("--device gave neither a chain, the service nor a chain's fault for", input);
        return 0;
    }
    if (!kept.empty() && isActionOption(kept.front())) {
        if (const auto *chain = std::get_if<ActionChain>(&invocation)) {
            if (chain->actions.empty() || chain->actions.size() > kept.size())
                fail("a chain of actions has a wrong number of actions for", input);
            for (const Action &action : chain->actions) {
                const auto *aim = std::get_if<AimAt>(&action);
                if (aim && !(std::isfinite(aim->pan) && std::isfinite(aim->tilt)))
                    fail("an aim of a chain is not finite for", input);
                const auto *fire = std::get_if<Fire>(&action);
                if (fire && (fire->shots < 1 || fire->shots > MaxShots))
                    fail("a count of shots is out of range for", input);
            }
            if (CheckArguments(invocation))
                fail("CheckArguments refused a chain of actions for", input);
        } else if (const auto *error = std::get_if<ArgumentError>(&invocation)) {
            if (!error->inChain() || CheckArguments(invocation) != argumentErrorText(*error))
                fail("a chain of actions failed with another text than its own for", input);
        } else {
            fail("an action option gave neither a chain nor an error for", input);
        }
        return 0;
    }
    Invocation expected = InteractiveRun{};
    if (!kept.empty()) {
        const std::string &first = kept.front();
        if (first == "--help" || first == "-h") {
            expected = ShowHelp{};
        } else if (first == "--version" || first == "-V") {
            expected = ShowVersion{};
        } else if (first == "--list") {
            expected = ListLaunchers{kept.size() > 1 && kept[1] == "--json"};
        } else if (first == "--service") {
            expected = ServeOnBus{};
        } else if (const std::optional<std::int32_t> duration = parseInteger(first)) {
            ScriptedRun run{std::chrono::milliseconds(*duration), {}};
            bool allWords = true;
            for (std::size_t i = 1; i < kept.size() && allWords; ++i) {
                const std::optional<Selector> selector = referenceWord(kept[i]);
                allWords = selector.has_value();
                if (selector)
                    run.controls.push_back(*selector);
            }
            expected = allWords ? Invocation(run) : ArgumentError{ArgumentError::Kind::BadCommand};
        } else {
            expected = ArgumentError{ArgumentError::Kind::NotNumeric};
        }
    }
    if (invocation != expected)
        fail("parseInvocation gave another answer than the reference for", input);

    std::optional<std::string> expectedError;
    if (const auto *error = std::get_if<ArgumentError>(&expected))
        expectedError =
            error->kind == ArgumentError::Kind::NotNumeric ? NotNumericText : BadCommandText;
    if (CheckArguments(invocation) != expectedError)
        fail("CheckArguments gave another text than the reference for", input);
    return 0;
}
