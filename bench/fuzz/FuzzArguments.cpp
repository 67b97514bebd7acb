// libFuzzer target: the command line end to end. The input, split at NUL bytes, is argv after
// the program's name. Checked against a reference: empty arguments are dropped; an option
// counts only as the first argument (--service takes only --device WHICH and --idle-exit
// SECONDS after it, each once, in either order; --idle-exit first is misplaced); a first
// argument written as an option ("-" or "--", then a letter) that is none and no duration is an
// unknown option; otherwise the first must parse as a duration, and every later one must be a
// command word, which the reference matches by folding ASCII case with a bit (A-Z and a-z differ
// only in 0x20). The argument check must give the error's lines, and a box only for a duration
// or a word refused. After a leading --debug, the chain or the service it stands before, or a
// fault that shows no box. A chain of actions is only held to its shape: no more actions than
// arguments, finite degrees, counts in range, and an error that names the action options' fault.
#include "ActionArguments.h"
#include "ArgumentCheck.h"
#include "ArgumentWords.h"
#include "CommandWords.h"
#include "ControlState.h"
#include "IntegerText.h"
#include "Invocation.h"

#include <algorithm>
#include <array>
#include <chrono>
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

// "-" or "--" and then an ASCII letter.
bool referenceOptionLike(std::string_view arg)
{
    const std::size_t dashes = arg.starts_with("--") ? 2 : arg.starts_with("-") ? 1 : 0;
    if (dashes == 0 || arg.size() <= dashes)
        return false;
    const auto letter = static_cast<unsigned char>(arg[dashes]) | 0x20u;
    return letter >= 'a' && letter <= 'z';
}

// The seconds of --idle-exit: a '+' at most, then decimal digits, from 1 to 86400.
std::optional<long> referenceSeconds(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    long value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = std::min(value * 10 + (ch - '0'), 1000000L);
    }
    if (value < 1 || value > 86400)
        return std::nullopt;
    return value;
}

// What follows a leading --service, read as pairs: the service it asks for, or none when any
// pair is not one it takes.
std::optional<korvanel::ServeOnBus> referenceService(const std::vector<std::string> &kept)
{
    korvanel::ServeOnBus serve;
    for (std::size_t i = 1; i < kept.size(); i += 2) {
        if (i + 1 >= kept.size() || kept[i + 1].starts_with("--"))
            return std::nullopt;
        if (kept[i] == "--device" && !serve.device) {
            serve.device = kept[i + 1];
        } else if (kept[i] == "--idle-exit" && !serve.idleExit) {
            const std::optional<long> seconds = referenceSeconds(kept[i + 1]);
            if (!seconds)
                return std::nullopt;
            serve.idleExit = std::chrono::seconds(*seconds);
        } else {
            return std::nullopt;
        }
    }
    return serve;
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
        // a --device after a leading --service, either after a leading --debug or not.
        const std::size_t at = !kept.empty() && kept.front() == "--debug" ? 1 : 0;
        const bool afterDevice = kept.size() > at && kept.back() == "--device" &&
                                 (kept.size() == at + 1 || kept[at] == "--service");
        if (!piece.empty() || afterDevice)
            kept.push_back(piece);
    }
    const std::vector<std::string> args =
        korvanel::programArguments(static_cast<int>(argv.size()), argv.data());
    if (args != kept)
        fail("programArguments kept other arguments than the non-empty ones of", input);

    using namespace korvanel;
    const Invocation invocation = parseInvocation(static_cast<int>(argv.size()), argv.data());
    // A fault of the command line other than a duration or a word refused: its own lines, no box.
    const auto terminalFault = [&invocation](const ArgumentError *error) {
        const std::optional<ArgumentRefusal> refusal = CheckArguments(invocation);
        return error && !error->ofTimedForm() && refusal && !refusal->boxText &&
               refusal->lines == argumentErrorLines(*error);
    };
    if (!kept.empty() && kept.front() == "--debug") {
        const auto *chain = std::get_if<ActionChain>(&invocation);
        const auto *serve = std::get_if<ServeOnBus>(&invocation);
        const auto *watch = std::get_if<WatchCi>(&invocation);
        if (!(chain && chain->debug) && !(serve && serve->debug) && !(watch && watch->debug) &&
            !terminalFault(std::get_if<ArgumentError>(&invocation)))
            fail(
                "--debug gave neither a logged chain, service, watch nor a fault without a box for",
                input);
        return 0;
    }
    if (kept.size() > 1 && kept.front() == "--service") {
        // Its launcher and its wait after it, or an error of its own: never the service with
        // more unread.
        const std::optional<ServeOnBus> serve = referenceService(kept);
        const auto *error = std::get_if<ArgumentError>(&invocation);
        if (serve ? invocation != Invocation(*serve) : !terminalFault(error))
            fail("--service with more after it gave another answer than the reference for", input);
        return 0;
    }
    if (!kept.empty() && kept.front() == "--watch") {
        // At most one SOURCE after it, read by its form, or an error of its own.
        const auto *watch = std::get_if<WatchCi>(&invocation);
        const auto *error = std::get_if<ArgumentError>(&invocation);
        const bool plain = kept.size() == 1 || (kept.size() == 2 && !kept[1].starts_with("--"));
        if (watch ? !plain || watch->device || (kept.size() == 2) != watch->source.has_value()
                  : !terminalFault(error))
            fail("--watch gave another answer than the reference for", input);
        return 0;
    }
    if (!kept.empty() && kept.front() == "--device") {
        // The actions, --service or --watch after it, or the fault of a chain.
        const auto *error = std::get_if<ArgumentError>(&invocation);
        if (!std::holds_alternative<ActionChain>(invocation) &&
            !std::holds_alternative<ServeOnBus>(invocation) &&
            !std::holds_alternative<WatchCi>(invocation) && !terminalFault(error))
            fail("--device gave neither a chain, the service, a watch nor a chain's fault for",
                 input);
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
            if (!terminalFault(error))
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
        } else if (first == "--idle-exit") {
            expected = ArgumentError{ArgumentError::Kind::IdleExitMisplaced};
        } else if (const std::optional<std::int32_t> duration = parseInteger(first)) {
            ScriptedRun run{std::chrono::milliseconds(*duration), {}};
            bool allWords = true;
            std::string refused;
            for (std::size_t i = 1; i < kept.size() && allWords; ++i) {
                const std::optional<Selector> selector = referenceWord(kept[i]);
                allWords = selector.has_value();
                if (selector)
                    run.controls.push_back(*selector);
                else
                    refused = kept[i];
            }
            expected = allWords ? Invocation(run)
                                : ArgumentError{ArgumentError::Kind::BadCommand, refused};
        } else if (referenceOptionLike(first)) {
            expected = ArgumentError{ArgumentError::Kind::UnknownOption, first};
        } else {
            expected = ArgumentError{ArgumentError::Kind::NotNumeric, first};
        }
    }
    if (invocation != expected)
        fail("parseInvocation gave another answer than the reference for", input);

    const std::optional<ArgumentRefusal> refusal = CheckArguments(invocation);
    const auto *error = std::get_if<ArgumentError>(&expected);
    if (refusal.has_value() != (error != nullptr))
        fail("CheckArguments refused otherwise than the reference for", input);
    if (!error)
        return 0;
    std::optional<std::string> expectedBox;
    if (error->kind == ArgumentError::Kind::NotNumeric)
        expectedBox = NotNumericText;
    else if (error->kind == ArgumentError::Kind::BadCommand)
        expectedBox = BadCommandText;
    if (refusal->boxText != expectedBox)
        fail("CheckArguments gave another box than the reference for", input);
    // The box's text, then for a duration or a word one naming it, each a line of its own.
    const std::size_t lines = expectedBox ? 2 : 1;
    if (refusal->lines.size() != lines)
        fail("CheckArguments gave another number of lines than the reference for", input);
    for (const std::string &line : refusal->lines) {
        if (!line.starts_with("korvanel: ") || line.find('\n') != std::string::npos)
            fail("a line of the argument check is not the program's own one line for", input);
    }
    if (expectedBox && refusal->lines.front() != "korvanel: " + *expectedBox)
        fail("the first line is not the box's text for", input);
    return 0;
}
