// The command line, read once: what each argv asks the program to do.
#include "Invocation.h"
#include "ActionArguments.h"
#include "PrintableText.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// The timed form's two faults, and an option that is none, each with the argument refused.
Invocation notNumeric(const char *given)
{
    return ArgumentError{ArgumentError::Kind::NotNumeric, given};
}
Invocation badCommand(const char *given)
{
    return ArgumentError{ArgumentError::Kind::BadCommand, given};
}
Invocation unknownOption(const char *given)
{
    return ArgumentError{ArgumentError::Kind::UnknownOption, given};
}

std::string describe(const Invocation &invocation)
{
    struct Describe {
        std::string operator()(const InteractiveRun &) const { return "interactive"; }
        std::string operator()(const ShowHelp &) const { return "help"; }
        std::string operator()(const ShowVersion &) const { return "version"; }
        std::string operator()(const ListLaunchers &list) const
        {
            return list.json ? "list as JSON" : "list";
        }
        std::string operator()(const ServeOnBus &serve) const
        {
            return std::string(serve.debug ? "logged " : "") + "service" +
                   (serve.device ? " on '" + printable(*serve.device) + "'" : "") +
                   (serve.idleExit
                        ? " ending after " + std::to_string(serve.idleExit->count()) + " s unused"
                        : "");
        }
        std::string operator()(const WatchCi &watch) const
        {
            return "watch " + (watch.source ? sourceSpelling(*watch.source) : "(settings)") +
                   (watch.device ? " on '" + printable(*watch.device) + "'" : "");
        }
        std::string operator()(const ArgumentError &error) const
        {
            return "error " + std::to_string(static_cast<int>(error.kind)) + ": '" +
                   printable(error.given) + "'";
        }
        std::string operator()(const ScriptedRun &run) const
        {
            std::string text = "scripted " + std::to_string(run.duration.count()) + " ms:";
            for (const Selector selector : run.controls) {
                text += ' ';
                text += std::to_string(static_cast<int>(selector));
            }
            return text;
        }
        std::string operator()(const ActionChain &chain) const
        {
            std::string text = chain.debug ? "logged chain:" : "chain:";
            for (const Action &action : chain.actions) {
                text += ' ';
                text += std::visit(*this, action);
            }
            return text;
        }
        std::string operator()(const Home &) const { return "home"; }
        std::string operator()(const Calibrate &) const { return "calibrate"; }
        std::string operator()(const AimAt &aim) const
        {
            return "aim(" + std::to_string(aim.pan) + "," + std::to_string(aim.tilt) + ")";
        }
        std::string operator()(const AimAtTarget &aim) const { return "aim(" + aim.name + ")"; }
        std::string operator()(const korvanel::Fire &fire) const
        {
            return "fire(" + std::to_string(fire.shots) + ")";
        }
        std::string operator()(const ShowTargets &) const { return "targets"; }
    };
    return std::visit(Describe{}, invocation);
}

// Actions for the tables; `Fire` above is the selector.
Invocation chain(std::vector<Action> actions)
{
    return ActionChain{std::move(actions)};
}
Action shots(int n)
{
    return korvanel::Fire{n};
}
using Fault = ArgumentError::Kind;
Invocation fault(Fault kind, const char *given = "")
{
    return ArgumentError{kind, given};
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
                    Case{{"-2147483648"}, ScriptedRun{-2147483648LL * 1ms, {}}},
                    // Written like an option, but a duration all the same.
                    Case{{"-x2A", "up"}, ScriptedRun{-42ms, {Up}}}));

INSTANTIATE_TEST_SUITE_P(
    Options, ParseInvocationTest,
    testing::Values(Case{{"--help"}, ShowHelp{}}, Case{{"-h"}, ShowHelp{}},
                    Case{{"--version"}, ShowVersion{}}, Case{{"-V"}, ShowVersion{}},
                    Case{{"--list"}, ListLaunchers{}}, Case{{"--service"}, ServeOnBus{}},
                    // Only the first argument is looked at, and only after empty ones are gone.
                    Case{{"--list", "jump"}, ListLaunchers{}},
                    // --json only right after --list, spelled exactly so.
                    Case{{"--list", "--json"}, ListLaunchers{true}},
                    Case{{"", "--list", "", "--json", "x"}, ListLaunchers{true}},
                    Case{{"--list", "x", "--json"}, ListLaunchers{}},
                    Case{{"--list", "--JSON"}, ListLaunchers{}},
                    Case{{"--json"}, unknownOption("--json")},
                    Case{{"", "--help", "3s"}, ShowHelp{}},
                    Case{{"2000", "--help"}, badCommand("--help")}));

// A first argument written as an option ("-" or "--", then a letter) that is none is an
// unknown option, whatever follows; anything else that is no duration is the timed form's.
INSTANTIATE_TEST_SUITE_P(
    UnknownOptions, ParseInvocationTest,
    testing::Values(Case{{"--HELP"}, unknownOption("--HELP")}, Case{{"-v"}, unknownOption("-v")},
                    Case{{"--lsit", "2000"}, unknownOption("--lsit")},
                    Case{{"-h2"}, unknownOption("-h2")}, Case{{"-Z"}, unknownOption("-Z")},
                    Case{{"--x"}, unknownOption("--x")}, Case{{"--"}, notNumeric("--")},
                    Case{{"-"}, notNumeric("-")}, Case{{"--5"}, notNumeric("--5")},
                    Case{{"-5x"}, notNumeric("-5x")}, Case{{"-_a"}, notNumeric("-_a")},
                    Case{{"---home"}, notNumeric("---home")},
                    Case{{"-\xc3\xa9"}, notNumeric("-\xc3\xa9")}));

INSTANTIATE_TEST_SUITE_P(Errors, ParseInvocationTest,
                         testing::Values(Case{{"3s"}, notNumeric("3s")},
                                         Case{{"12 "}, notNumeric("12 ")},
                                         Case{{"9999999999", "up"}, notNumeric("9999999999")},
                                         // The duration is looked at before any word.
                                         Case{{"3s", "jump"}, notNumeric("3s")},
                                         Case{{"up", "2000"}, notNumeric("up")},
                                         Case{{"3000", "upp"}, badCommand("upp")},
                                         Case{{"3000", "up down"}, badCommand("up down")},
                                         // The first word refused is the one named.
                                         Case{{"3000", "up", "jump", "lft"}, badCommand("jump")},
                                         Case{{"3000", "up", "42"}, badCommand("42")}));

INSTANTIATE_TEST_SUITE_P(
    Chains, ParseInvocationTest,
    testing::Values(
        Case{{"--home"}, chain({Home{}})},
        Case{{"--calibrate", "--targets"}, chain({Calibrate{}, ShowTargets{}})},
        Case{{"--aim", "120.5,10"}, chain({AimAt{120.5, 10}})},
        Case{{"--aim", "0,-2.25"}, chain({AimAt{0, -2.25}})},
        Case{{"--aim", ".5,7."}, chain({AimAt{0.5, 7}})},
        Case{{"--aim", "alice"}, chain({AimAtTarget{"alice"}})},
        // The count is taken only when the next argument is a whole number.
        Case{{"--fire"}, chain({shots(1)})}, Case{{"--fire", "3"}, chain({shots(3)})},
        Case{{"--fire", "+99"}, chain({shots(99)})},
        Case{{"--fire", "--fire", "2"}, chain({shots(1), shots(2)})},
        Case{{"--aim", "alice", "--fire", "2", "--aim", "bob", "--fire", "--home"},
             chain({AimAtTarget{"alice"}, shots(2), AimAtTarget{"bob"}, shots(1), Home{}})},
        // A scripted run's word or duration after an action is no action.
        Case{{"--home", "3000"}, fault(Fault::NotAnAction, "3000")},
        // Chains start only on an exact spelling: the rest is no option, or a
        // scripted run's word.
        Case{{"--HOME"}, unknownOption("--HOME")}, Case{{"-home"}, unknownOption("-home")},
        Case{{"--aim=1,2"}, unknownOption("--aim=1,2")},
        Case{{"2000", "--home"}, badCommand("--home")}));

INSTANTIATE_TEST_SUITE_P(
    ChainErrors, ParseInvocationTest,
    testing::Values(Case{{"--aim"}, fault(Fault::AimMissing)},
                    Case{{"--aim", "--fire"}, fault(Fault::AimMissing)},
                    Case{{"--aim", "12x,10"}, fault(Fault::AimNotPanTilt, "12x,10")},
                    // The comma is never a decimal separator, whatever the locale says.
                    Case{{"--aim", "120,5,10"}, fault(Fault::AimNotPanTilt, "120,5,10")},
                    Case{{"--aim", "1,"}, fault(Fault::AimNotPanTilt, "1,")},
                    Case{{"--aim", "inf,0"}, fault(Fault::AimNotPanTilt, "inf,0")},
                    Case{{"--aim", "1e2,0"}, fault(Fault::AimNotPanTilt, "1e2,0")},
                    Case{{"--aim", "120"}, fault(Fault::AimOneNumber, "120")},
                    Case{{"--aim", "--hme"}, fault(Fault::AimNotAName, "--hme")},
                    // The argument is kept as typed; making it safe to print is for its words.
                    Case{{"--aim", "-\x1b[2J"}, fault(Fault::AimNotAName, "-\x1b[2J")},
                    Case{{"--home", "\x1b]0;PWN\a\nok"},
                         fault(Fault::NotAnAction, "\x1b]0;PWN\a\nok")},
                    Case{{"--fire", "0"}, fault(Fault::ShotsOutOfRange, "0")},
                    Case{{"--fire", "100"}, fault(Fault::ShotsOutOfRange, "100")},
                    Case{{"--fire", "-2"}, fault(Fault::ShotsOutOfRange, "-2")},
                    Case{{"--fire", "99999999999"}, fault(Fault::ShotsOutOfRange, "99999999999")},
                    // 2.5 is no count, so --fire leaves it, and it is no action either.
                    Case{{"--fire", "2.5"}, fault(Fault::NotAnAction, "2.5")},
                    // The first fault decides, even with a good action after it.
                    Case{{"--home", "jump", "--aim", "x"}, fault(Fault::NotAnAction, "jump")}));

Invocation onDevice(std::string device, std::vector<Action> actions)
{
    return ActionChain{std::move(actions), std::move(device)};
}

// --device names the launcher of the actions or of --service; what it names is checked
// against the launchers there are, so the parser keeps it as typed, an empty one included.
INSTANTIATE_TEST_SUITE_P(
    Devices, ParseInvocationTest,
    testing::Values(
        Case{{"--device", "usb-0000:00:14.0-2", "--home"},
             onDevice("usb-0000:00:14.0-2", {Home{}})},
        Case{{"--device", "/dev/hidraw3", "--aim", "1,2", "--fire"},
             onDevice("/dev/hidraw3", {AimAt{1, 2}, shots(1)})},
        Case{{"--device", "", "--home"}, onDevice("", {Home{}})},
        Case{{"", "--device", "", "--home"}, onDevice("", {Home{}})},
        Case{{"--device", "../\x01", "--calibrate"}, onDevice("../\x01", {Calibrate{}})},
        Case{{"--device", "B", "--service"}, ServeOnBus{"B"}},
        // Only an empty argument right after --device is kept.
        Case{{"--device", "B", "", "--home"}, onDevice("B", {Home{}})},
        Case{{"--device"}, fault(Fault::DeviceMissing)},
        Case{{"--device", "--home"}, fault(Fault::DeviceMissing)},
        Case{{"--device", "B"}, fault(Fault::DeviceMisplaced)},
        Case{{"--device", "B", "2000", "left"}, fault(Fault::DeviceMisplaced, "2000")},
        Case{{"--device", "B", "--list"}, fault(Fault::DeviceMisplaced, "--list")},
        // The fault of the chain after it is the chain's.
        Case{{"--device", "B", "--aim"}, fault(Fault::AimMissing)},
        // Only first: elsewhere it is no action.
        Case{{"--home", "--device", "B"}, fault(Fault::NotAnAction, "--device")},
        Case{{"--device", "B", "--debug", "--home"}, fault(Fault::DeviceMisplaced, "--debug")}));

ActionChain debugged(ActionChain chain)
{
    chain.debug = true;
    return chain;
}

// --debug goes first, before the actions (with their --device) or --service; a fault of what
// follows it is that fault, but the timed form's, which --debug cannot stand before.
INSTANTIATE_TEST_SUITE_P(
    Debug, ParseInvocationTest,
    testing::Values(Case{{"--debug", "--home"}, debugged({{Home{}}})},
                    Case{{"--debug", "--device", "B", "--aim", "1,2"},
                         debugged({{AimAt{1, 2}}, "B"})},
                    // The empty launcher after a --device is kept after --debug as well.
                    Case{{"--debug", "--device", "", "--home"}, debugged({{Home{}}, ""})},
                    Case{{"", "--debug", "", "--home"}, debugged({{Home{}}})},
                    Case{{"--debug", "--service"}, ServeOnBus{std::nullopt, true}},
                    Case{{"--debug", "--service", "--device", ""}, ServeOnBus{"", true}},
                    Case{{"--debug", "--device", "B", "--service"}, ServeOnBus{"B", true}},
                    Case{{"--debug"}, fault(Fault::DebugMisplaced)},
                    Case{{"--debug", "2000", "left"}, fault(Fault::DebugMisplaced, "2000")},
                    Case{{"--debug", "lft"}, fault(Fault::DebugMisplaced, "lft")},
                    Case{{"--debug", "--list"}, fault(Fault::DebugMisplaced, "--list")},
                    Case{{"--debug", "--help"}, fault(Fault::DebugMisplaced, "--help")},
                    Case{{"--debug", "--lsit"}, unknownOption("--lsit")},
                    Case{{"--debug", "--aim"}, fault(Fault::AimMissing)},
                    Case{{"--home", "--debug"}, fault(Fault::NotAnAction, "--debug")}));

// The options a first argument may be are the ones the parser reads as options, so that an
// unknown one is compared with them, and the completion offers them.
TEST(FirstArgumentOptions, AreEachReadAsAnOption)
{
    for (const std::string_view option : firstArgumentOptions()) {
        EXPECT_TRUE(looksLikeOption(option)) << option;
        const Invocation got = parseInvocation({std::string(option)});
        const auto *error = std::get_if<ArgumentError>(&got);
        EXPECT_TRUE(!error ||
                    (error->kind != ArgumentError::Kind::UnknownOption && !error->ofTimedForm()))
            << option << ": " << describe(got);
    }
    for (const ActionOption &action : actionOptions()) {
        const auto &options = firstArgumentOptions();
        EXPECT_NE(std::find(options.begin(), options.end(), action.spelling), options.end())
            << action.spelling;
    }
}

// --service takes its launcher after it as well as before, and nothing else: whatever else
// follows it is refused rather than dropped unread.
INSTANTIATE_TEST_SUITE_P(
    Service, ParseInvocationTest,
    testing::Values(
        Case{{"--service", "--device", "B"}, ServeOnBus{"B"}},
        Case{{"--service", "", "--device", "B", ""}, ServeOnBus{"B"}},
        // Kept empty as before --service, for the choice to refuse.
        Case{{"--service", "--device", ""}, ServeOnBus{""}},
        Case{{"--service", "--device"}, fault(Fault::DeviceMissing)},
        Case{{"--service", "--device", "--home"}, fault(Fault::DeviceMissing)},
        Case{{"--service", "--home"}, fault(Fault::AfterService, "--home")},
        Case{{"--service", "B"}, fault(Fault::AfterService, "B")},
        Case{{"--service", "--service"}, fault(Fault::AfterService, "--service")},
        Case{{"--service", "--device", "B", "--home"}, fault(Fault::AfterService, "--home")},
        Case{{"--service", "--device", "B", "--device", "C"}, fault(Fault::DeviceTwice)},
        Case{{"--device", "B", "--service", "--home"}, fault(Fault::AfterService, "--home")},
        Case{{"--device", "B", "--service", "--device", "C"}, fault(Fault::DeviceTwice)},
        Case{{"--device", "B", "--service", "--device", "B"}, fault(Fault::DeviceTwice)}));

Invocation watching(CiKind kind, const char *project, std::optional<std::string> device = {})
{
    return WatchCi{WatchSource{kind, project}, std::move(device)};
}

// --watch takes one SOURCE after it, or none (the settings name it), and nothing else; the
// source is read for its form here, so that a typo is refused before any settings are read.
INSTANTIATE_TEST_SUITE_P(
    Watch, ParseInvocationTest,
    testing::Values(
        Case{{"--watch"}, WatchCi{}}, Case{{"--watch", ""}, WatchCi{}},
        Case{{"--watch", "github:acme/widgets"}, watching(CiKind::GitHub, "acme/widgets")},
        Case{{"--watch", "github:Acme-1/wid.gets_2"},
             watching(CiKind::GitHub, "Acme-1/wid.gets_2")},
        Case{{"--watch", "gitlab:group/sub/deeper/project"},
             watching(CiKind::GitLab, "group/sub/deeper/project")},
        Case{{"--watch", "jenkins:https://ci.example.org/job/widgets"},
             watching(CiKind::Jenkins, "https://ci.example.org/job/widgets")},
        Case{{"--device", "B", "--watch"}, WatchCi{std::nullopt, "B"}},
        Case{{"--device", "B", "--watch", "gitlab:g/p"}, watching(CiKind::GitLab, "g/p", "B")},
        Case{{"--device", "", "--watch"}, WatchCi{std::nullopt, ""}},
        // --debug goes on to the service the watch may start.
        Case{{"--debug", "--watch"}, WatchCi{std::nullopt, std::nullopt, true}},
        Case{{"--debug", "--device", "B", "--watch", "github:a/b"},
             WatchCi{WatchSource{CiKind::GitHub, "a/b"}, "B", true}},
        // A path that could leave the API's path, or no project at all, is no source.
        Case{{"--watch", "github:acme"}, fault(Fault::NotASource, "github:acme")},
        Case{{"--watch", "github:acme/widgets/x"},
             fault(Fault::NotASource, "github:acme/widgets/x")},
        Case{{"--watch", "github:../widgets"}, fault(Fault::NotASource, "github:../widgets")},
        Case{{"--watch", "github:acme/"}, fault(Fault::NotASource, "github:acme/")},
        Case{{"--watch", "github:acme/wid gets"}, fault(Fault::NotASource, "github:acme/wid gets")},
        Case{{"--watch", "github:acme/w%2e"}, fault(Fault::NotASource, "github:acme/w%2e")},
        Case{{"--watch", "gitlab:project"}, fault(Fault::NotASource, "gitlab:project")},
        Case{{"--watch", "gitlab:g//p"}, fault(Fault::NotASource, "gitlab:g//p")},
        Case{{"--watch", "jenkins:ftp://ci/job/x"},
             fault(Fault::NotASource, "jenkins:ftp://ci/job/x")},
        Case{{"--watch", "jenkins:https://"}, fault(Fault::NotASource, "jenkins:https://")},
        Case{{"--watch", "GitHub:acme/widgets"}, fault(Fault::NotASource, "GitHub:acme/widgets")},
        Case{{"--watch", "acme/widgets"}, fault(Fault::NotASource, "acme/widgets")},
        Case{{"--watch", "github:a/b", "gitlab:c/d"}, fault(Fault::AfterWatch, "gitlab:c/d")},
        Case{{"--watch", "--device", "B"}, fault(Fault::AfterWatch, "--device")},
        Case{{"--watch", "github:a/b", "--home"}, fault(Fault::AfterWatch, "--home")},
        Case{{"--device", "B", "--watch", "github:a/b", "x"}, fault(Fault::AfterWatch, "x")},
        Case{{"--home", "--watch"}, fault(Fault::NotAnAction, "--watch")}));

ServeOnBus servedUntilIdle(std::optional<std::string> device, std::chrono::seconds idleExit)
{
    return ServeOnBus{std::move(device), false, idleExit};
}

// --idle-exit SECONDS stands after --service, before or after its --device WHICH; the seconds
// are a whole number from 1 to a day, and anything else is refused naming the option.
INSTANTIATE_TEST_SUITE_P(
    IdleExit, ParseInvocationTest,
    testing::Values(
        Case{{"--service", "--idle-exit", "600"}, servedUntilIdle(std::nullopt, 600s)},
        Case{{"--service", "--idle-exit", "3", "--device", "B"}, servedUntilIdle("B", 3s)},
        Case{{"--service", "--device", "B", "--idle-exit", "3"}, servedUntilIdle("B", 3s)},
        Case{{"--device", "B", "--service", "--idle-exit", "+1"}, servedUntilIdle("B", 1s)},
        Case{{"--service", "--idle-exit", "86400"}, servedUntilIdle(std::nullopt, 86400s)},
        // An empty --device stays one whichever comes first, for the choice to refuse.
        Case{{"--service", "--idle-exit", "3", "--device", ""}, servedUntilIdle("", 3s)},
        Case{{"--service", "--idle-exit", "", "5"}, servedUntilIdle(std::nullopt, 5s)},
        Case{{"--service", "--idle-exit"}, fault(Fault::IdleExitMissing)},
        Case{{"--service", "--idle-exit", "--device", "B"}, fault(Fault::IdleExitMissing)},
        Case{{"--service", "--idle-exit", "0"}, fault(Fault::IdleExitOutOfRange, "0")},
        Case{{"--service", "--idle-exit", "86401"}, fault(Fault::IdleExitOutOfRange, "86401")},
        Case{{"--service", "--idle-exit", "-5"}, fault(Fault::IdleExitOutOfRange, "-5")},
        Case{{"--service", "--idle-exit", "2.5"}, fault(Fault::IdleExitOutOfRange, "2.5")},
        Case{{"--service", "--idle-exit", "0x10"}, fault(Fault::IdleExitOutOfRange, "0x10")},
        Case{{"--service", "--idle-exit", "10s"}, fault(Fault::IdleExitOutOfRange, "10s")},
        Case{{"--service", "--idle-exit", "99999999999"},
             fault(Fault::IdleExitOutOfRange, "99999999999")},
        Case{{"--service", "--idle-exit", "3", "--idle-exit", "4"}, fault(Fault::IdleExitTwice)},
        Case{{"--service", "--idle-exit", "3", "--home"}, fault(Fault::AfterService, "--home")},
        Case{{"--service", "--idle-exit", "3", "--device", "B", "--device", "C"},
             fault(Fault::DeviceTwice)},
        Case{{"--idle-exit", "3", "--service"}, fault(Fault::IdleExitMisplaced)},
        Case{{"--debug", "--service", "--idle-exit", "3", "--device", ""},
             ServeOnBus{"", true, 3s}},
        Case{{"--device", "B", "--idle-exit", "3", "--service"},
             fault(Fault::DeviceMisplaced, "--idle-exit")}));

// Each action is spelled again as the option that makes it, so a chain handed on or checked
// over the bus reads back as it was: the table answers for every action it makes.
TEST(ActionSpelling, EveryActionReadsBackFromItsSpelling)
{
    const std::vector<std::vector<std::string>> typed{{"--home"},        {"--calibrate"},
                                                      {"--aim", "10,5"}, {"--aim", "alice"},
                                                      {"--fire", "2"},   {"--targets"}};
    for (const std::vector<std::string> &args : typed) {
        const Invocation read = parseInvocation(args);
        const auto *chain = std::get_if<ActionChain>(&read);
        ASSERT_TRUE(chain) << args.front();
        ASSERT_EQ(chain->actions.size(), 1U);
        EXPECT_EQ(actionSpelling(chain->actions.front()), args.front());
    }
}

// A chain spelled again (as the hand-off and the bus spell it) reads back as the same chain,
// degrees to the last bit.
TEST(ActionSpelling, ArgumentsReadBackAsTheSameAction)
{
    const std::vector<Action> actions{Home{},
                                      Calibrate{},
                                      AimAt{0.1 + 0.2, 1e-7},
                                      AimAt{270, 45},
                                      AimAt{123.456789012345678, 0.000001},
                                      AimAtTarget{"alice"},
                                      korvanel::Fire{1},
                                      korvanel::Fire{99},
                                      ShowTargets{}};
    std::vector<std::string> args;
    for (const Action &action : actions) {
        const std::vector<std::string> spelled = actionArguments(action);
        args.insert(args.end(), spelled.begin(), spelled.end());
    }
    const Invocation read = parseInvocation(args);
    const auto *chain = std::get_if<ActionChain>(&read);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->actions, actions);
}

} // namespace
} // namespace korvanel
