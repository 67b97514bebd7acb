// What --help says.
#include "HelpWords.h"
#include "Invocation.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

// --help lists the actions from their table: each form at the left, its help in one column,
// a help's further lines under its first.
TEST(HelpText, ListsTheActionsInAColumn)
{
    const std::string actions = "ACTIONs:\n"
                                "  --home          find the corner: Left+Down until both end "
                                "stops show\n"
                                "  --calibrate     home, then time the full travel each way, and "
                                "keep the times\n"
                                "  --aim PAN,TILT  turn to PAN degrees from the left stop, TILT "
                                "from the lower one,\n"
                                "                  homing first when the position is not known\n"
                                "  --aim NAME      the same, to a target of the settings file\n"
                                "  --fire [N]      N shots (1 when N is left out), the launcher "
                                "still\n"
                                "  --targets       the calibration, the span, the shot and the "
                                "targets\n"
                                "Settings and targets: ";
    EXPECT_NE(helpText().find("decimal or hexadecimal ($2A, 0x2a); zero or less ends the run at "
                              "the first tick.\n\n" +
                              actions),
              std::string::npos)
        << helpText();
}

// Whether `text` has `word` standing on its own, not inside a longer option or word.
bool hasWord(const std::string &text, std::string_view word)
{
    const auto partOfWord = [](char ch) {
        return ch == '-' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !partOfWord(text[at - 1])) &&
            (end == text.size() || !partOfWord(text[end])))
            return true;
    }
    return false;
}

// Every option a first argument may be is one --help speaks of.
TEST(HelpText, NamesEveryOption)
{
    for (const std::string_view option : firstArgumentOptions())
        EXPECT_TRUE(hasWord(helpText(), option)) << option;
}

} // namespace
} // namespace korvanel
