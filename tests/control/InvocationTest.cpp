// The command line, read once: what each argv asks the program to do.
#include "Invocation.h"

#include <gtest/gtest.h>

#include <ostream>

namespace korvanel {
namespace {

using namespace std::chrono_literals;

using Argv = std::vector<const char *>; // after the program's name
constexpr auto Up = Selector::Up;
constexpr auto Down = Selector::Down;
constexpr auto Left = Selector::Left;
constexpr auto Right = Selector::Right;
constexpr auto Fire = Selector::Fire;
constexpr auto Slow = Selector::Slow;
const Invocation NotNumeric = ArgumentError{ArgumentError::Kind::NotNumeric};
const Invocation BadCommand = ArgumentError{ArgumentError::Kind::BadCommand};

std::string describe(const Invocation &invocation)
{
    struct Describe {
        std::string operator()(const InteractiveRun &) const { return "interactive"; }
        std::string operator()(const ShowHelp &) const { return "help"; }
        std::string operator()(const ShowVersion &) const { return "version"; }
        std::string operator()(const ListLaunchers &) const { return "list"; }
        std::string operator()(const ArgumentError &error) const
        {
            return "error: " + std::string(error.text());
        }
        std::string operator()(const ScriptedRun &run) const
        {
            std::string text = "scripted " + std::to_string(run.duration.count()) + " ms:";
            for (const Selector selector : run.controls)
                text += " " + std::to_string(static_cast<int>(selector));
            return text;
        }
    };
    return std::visit(Describe{}, invocation);
}

struct Case {
    Argv args;
    Invocation expected;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << "korvanel";
    for (const char *arg : c.args)
        *os << " '" << arg << "'";
}

class ParseInvocationTest : public testing::TestWithParam<Case> {};

TEST_P(ParseInvocationTest, ReadsWhatTheCommandLineAsks)
{
    Argv argv{"korvanel"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    const Invocation got = parseInvocation(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got, GetParam().expected)
        << describe(got) << " instead of " << describe(GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ParseInvocationTest,
    testing::Values(Case{{}, InteractiveRun{}},
                    // An unset variable in a script is no argument at all.
                    Case{{"", ""}, InteractiveRun{}},
                    Case{{"2000", "left", "fire"}, ScriptedRun{2000ms, {Left, Fire}}},
                    Case{{"", "1500", "", "slow", "up"}, ScriptedRun{1500ms, {Slow, Up}}},
                    Case{{"3000"}, ScriptedRun{3000ms, {}}},
                    Case{{"0", "down"}, ScriptedRun{0ms, {Down}}},
                    Case{{"-500", "right"}, ScriptedRun{-500ms, {Right}}},
                    Case{{"$2A", "UP", "up", "Fire"}, ScriptedRun{42ms, {Up, Up, Fire}}},
                    Case{{"  0x2a"}, ScriptedRun{42ms, {}}},
                    Case{{"2147483647"}, ScriptedRun{2147483647ms, {}}},
                    Case{{"-2147483648"}, ScriptedRun{-2147483648LL * 1ms, {}}}));

INSTANTIATE_TEST_SUITE_P(
    Options, ParseInvocationTest,
    testing::Values(Case{{"--help"}, ShowHelp{}}, Case{{"-h"}, ShowHelp{}},
                    Case{{"--version"}, ShowVersion{}}, Case{{"-V"}, ShowVersion{}},
                    Case{{"--list"}, ListLaunchers{}},
                    // Only the first argument is looked at, and only after empty ones are gone.
                    Case{{"--list", "jump"}, ListLaunchers{}},
                    Case{{"", "--help", "3s"}, ShowHelp{}}, Case{{"2000", "--help"}, BadCommand},
                    Case{{"--HELP"}, NotNumeric}, Case{{"-v"}, NotNumeric},
                    Case{{"--"}, NotNumeric}));

INSTANTIATE_TEST_SUITE_P(Errors, ParseInvocationTest,
                         testing::Values(Case{{"3s"}, NotNumeric}, Case{{"12 "}, NotNumeric},
                                         Case{{"9999999999", "up"}, NotNumeric},
                                         // The duration is looked at before any word.
                                         Case{{"3s", "jump"}, NotNumeric},
                                         Case{{"up", "2000"}, NotNumeric},
                                         Case{{"3000", "upp"}, BadCommand},
                                         Case{{"3000", "up down"}, BadCommand},
                                         Case{{"3000", "up", "jump", "left"}, BadCommand},
                                         Case{{"3000", "up", "42"}, BadCommand}));

TEST(ArgumentError, EachKindHasItsOwnText)
{
    EXPECT_EQ(ArgumentError{ArgumentError::Kind::NotNumeric}.text(),
              "First parameter (duraction in milliseconds) needs to be numeric!");
    EXPECT_EQ(ArgumentError{ArgumentError::Kind::BadCommand}.text(),
              "Only the following commands are accepted: left right up down fire slow");
}

} // namespace
} // namespace korvanel
