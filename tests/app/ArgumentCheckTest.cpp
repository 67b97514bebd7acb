#include "ArgumentCheck.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

using Args = std::vector<std::string>;

TEST(ProgramArguments, SkipsTheProgramAndDropsEmptyArguments)
{
    const char *argv[] = {"korvanel", "", "2000", "", "left", ""};
    EXPECT_EQ(programArguments(6, argv), (Args{"2000", "left"}));
    const char *onlyEmpty[] = {"korvanel", "", ""};
    EXPECT_TRUE(programArguments(3, onlyEmpty).empty()) << "only empty arguments: interactive";
}

// What the program says for a command line it refuses: the lines for standard error, and the
// box's text, for the timed form's two faults alone.
struct Case {
    Args args;
    std::vector<std::string> lines; // none when accepted
    const char *box = nullptr;      // the box's text; nullptr for none
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << "korvanel";
    for (const std::string &arg : c.args)
        *os << " '" << arg << "'";
}

class CheckArgumentsTest : public testing::TestWithParam<Case> {};

TEST_P(CheckArgumentsTest, ReportsOnlyTheFirstError)
{
    const std::optional<ArgumentRefusal> result = CheckArguments(parseInvocation(GetParam().args));
    if (GetParam().lines.empty()) {
        EXPECT_FALSE(result.has_value());
        return;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->lines, GetParam().lines);
    EXPECT_EQ(result->boxText,
              GetParam().box ? std::optional<std::string>(GetParam().box) : std::nullopt);
}

const std::string NotNumeric = std::string("korvanel: ") + NotNumericText;
const std::string BadCommand = std::string("korvanel: ") + BadCommandText;

Case notNumeric(Args args, const std::string &second)
{
    return {std::move(args), {NotNumeric, "korvanel: " + second}, NotNumericText};
}
Case badCommand(Args args, const std::string &second)
{
    return {std::move(args), {BadCommand, "korvanel: " + second}, BadCommandText};
}
Case terminalOnly(Args args, const std::string &line)
{
    return {std::move(args), {"korvanel: " + line}, nullptr};
}

INSTANTIATE_TEST_SUITE_P(Accepted, CheckArgumentsTest,
                         testing::Values(Case{{}, {}}, Case{{"3000"}, {}}, Case{{"0", "up"}, {}},
                                         Case{{"-500"}, {}},
                                         Case{{"  42", "UP", "Fire", "sLoW"}, {}},
                                         Case{{"$2A", "left", "left"}, {}},
                                         Case{{"--debug", "--home"}, {}}));

// The timed form's two: the box's text, then the argument refused and the word it was likely
// meant to be.
INSTANTIATE_TEST_SUITE_P(
    TimedForm, CheckArgumentsTest,
    testing::Values(
        notNumeric({"3s"}, "\"3s\" is no duration in milliseconds"),
        notNumeric({"12 "}, "\"12 \" is no duration in milliseconds"),
        notNumeric({"   "}, "\"   \" is no duration in milliseconds"),
        notNumeric({"- 42"}, "\"- 42\" is no duration in milliseconds"),
        notNumeric({"9999999999"}, "\"9999999999\" is no duration in milliseconds"),
        notNumeric({"3s", "jump"}, "\"3s\" is no duration in milliseconds"),
        notNumeric({"up", "2000"}, "\"up\" is no duration in milliseconds"),
        // An option with its dashes left out.
        notNumeric({"list"}, "\"list\" is no duration in milliseconds; did you mean "
                             "--list?"),
        notNumeric({"home"}, "\"home\" is no duration in milliseconds; did you mean "
                             "--home?"),
        notNumeric({"\x1b[2J"}, "\"\\x1b[2J\" is no duration in milliseconds"),
        badCommand({"3000", "upp"}, "\"upp\" is not a command word; did you mean up?"),
        badCommand({"3000", "fir"}, "\"fir\" is not a command word; did you mean fire?"),
        badCommand({"3000", "lef"}, "\"lef\" is not a command word; did you mean left?"),
        badCommand({"2000", "lft"}, "\"lft\" is not a command word; did you mean left?"),
        badCommand({"2000", "RIGTH"}, "\"RIGTH\" is not a command word; did you mean right?"),
        badCommand({"3000", "p"}, "\"p\" is not a command word"),
        badCommand({"3000", "up down"}, "\"up down\" is not a command word"),
        badCommand({"3000", "   "}, "\"   \" is not a command word"),
        badCommand({"3000", "up", "jump", "left"}, "\"jump\" is not a command word"),
        badCommand({"3000", "up", "42"}, "\"42\" is not a command word"),
        badCommand({"2000", "--fire"}, "\"--fire\" is not a command word; did you mean fire?")));

// Every other fault: one line, no box.
INSTANTIATE_TEST_SUITE_P(
    TerminalOnly, CheckArgumentsTest,
    testing::Values(
        terminalOnly(
            {"--lsit"},
            "unknown option \"--lsit\"; did you mean --list? (korvanel --help lists them)"),
        terminalOnly(
            {"--Home"},
            "unknown option \"--Home\"; did you mean --home? (korvanel --help lists them)"),
        terminalOnly({"-home"},
                     "unknown option \"-home\"; did you mean --home? (korvanel --help lists them)"),
        terminalOnly({"-v"},
                     "unknown option \"-v\"; did you mean -V? (korvanel --help lists them)"),
        terminalOnly({"-h2"},
                     "unknown option \"-h2\"; did you mean -h? (korvanel --help lists them)"),
        terminalOnly(
            {"--dbug", "--home"},
            "unknown option \"--dbug\"; did you mean --debug? (korvanel --help lists them)"),
        terminalOnly({"--aim=1,2"}, "unknown option \"--aim=1,2\" (korvanel --help lists them)"),
        terminalOnly({"-x"}, "unknown option \"-x\" (korvanel --help lists them)"),
        terminalOnly({"--aim", "10,10", "--frie"},
                     "'--frie': not an action; did you mean --fire? (the actions are --home "
                     "--calibrate --aim PAN,TILT --aim NAME --fire [N] --targets)"),
        terminalOnly({"--home", "--Targets"},
                     "'--Targets': not an action; did you mean --targets? (the actions are --home "
                     "--calibrate --aim PAN,TILT --aim NAME --fire [N] --targets)"),
        terminalOnly({"--home", "jump"},
                     "'jump': not an action; the actions are --home --calibrate --aim PAN,TILT "
                     "--aim NAME --fire [N] --targets"),
        terminalOnly({"--fire", "0"},
                     "--fire '0': the number of shots is a whole number from 1 to 99"),
        terminalOnly(
            {"--debug", "2000", "left"},
            "--debug goes first, before the actions, --service or --watch, not before '2000'")));

} // namespace
} // namespace korvanel
