// A call over the bus is the command line's chain in other clothes: each row gives the call,
// what it must come to (the chain made ready, or the error and the exact sentence), and where
// one can be typed, the command line's arguments for the same case, which must come to the
// same through the command line's own path.
#include "CallCheck.h"
#include "ActionSetup.h"
#include "ArgumentWords.h"
#include "BusNames.h"
#include "BusWords.h"
#include "DecimalText.h"
#include "ExitStatus.h"
#include "Invocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>

namespace korvanel {
namespace {

using Args = std::vector<std::string>;
using Actions = std::vector<PlannedAction>;

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Travel times, the default span (270 by 45 degrees) and two targets.
constexpr const char *Calibrated = "[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\n"
                                   "down_ms=1000\n[targets]\nalice=120,10\nbob=30.5,0\n";
constexpr const char *Uncalibrated = "[targets]\nalice=120,10\n";
// Stands for the settings file's path in a sentence.
constexpr const char *FileMark = "{file}";

// What a call comes to: the actions made ready, or the error and the sentence of its message.
struct Outcome {
    Actions actions;
    std::string error; // empty when accepted
    std::string sentence;

    bool operator==(const Outcome &) const = default;
};

void PrintTo(const Outcome &outcome, std::ostream *out)
{
    if (outcome.error.empty())
        *out << outcome.actions.size() << " action(s)";
    else
        *out << outcome.error << ": \"" << outcome.sentence.substr(0, 300) << "\"";
}

struct Row {
    std::string name;
    ActionCall call;
    Outcome expected;
    std::optional<Args> args; // the command line's arguments for the same case
    const char *settings = Calibrated;
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

Row accepted(std::string name, ActionCall call, Actions actions, std::optional<Args> args,
             const char *settings = Calibrated)
{
    return {
        std::move(name), std::move(call), {std::move(actions), {}, {}}, std::move(args), settings};
}

Row refused(std::string name, ActionCall call, std::string error, std::string sentence,
            std::optional<Args> args, const char *settings = Calibrated)
{
    return {std::move(name),
            std::move(call),
            {{}, std::move(error), std::move(sentence)},
            std::move(args),
            settings};
}

const std::string ShotsRange = ": the number of shots is a whole number from 1 to 99";
const std::string NotPanTilt = ": PAN and TILT are numbers of degrees, as in --aim 120.5,10";
const std::string OutsideSpan =
    " is outside the launcher's span (pan 0 to 270, tilt 0 to 45 degrees); nothing was sent";
const std::string AimMissing = "--aim needs PAN,TILT in degrees or a target's name";
const std::string NotAChain =
    "Run takes a chain of actions (--home, --calibrate, --aim, --fire); nothing was sent";
const std::string Targets = "; the targets are: alice, bob";
const std::string TimedRun = "a timed run (MILLISECONDS WORD...) is not taken over the bus: run "
                             "it with korvanel itself; nothing was sent";
const std::string TargetsNotServed = "--targets prints a table, which Run has nowhere to show: "
                                     "run korvanel --targets for it; nothing was sent";
const std::string NotCalibrated = "aiming needs the launcher's travel times, and it is not "
                                  "calibrated: run korvanel --calibrate first; nothing was sent";

std::vector<Row> rows()
{
    const std::string huge(64 * 1024, 'x');
    const std::string far = decimalText(1e308);
    return {
        accepted("Home", call::Home{}, {Home{}}, Args{"--home"}),
        accepted("Calibrate", call::Calibrate{}, {Calibrate{}}, Args{"--calibrate"}),
        accepted("CalibrateWithNoTravelTimes", call::Calibrate{}, {Calibrate{}},
                 Args{"--calibrate"}, Uncalibrated),

        refused("AimAtPanNaN", call::AimAt{Nan, 10}, "BadArgument", "--aim 'nan,10'" + NotPanTilt,
                Args{"--aim", "nan,10"}),
        refused("AimAtPanInfinite", call::AimAt{Inf, 10}, "BadArgument",
                "--aim 'inf,10'" + NotPanTilt, Args{"--aim", "inf,10"}),
        refused("AimAtTiltMinusInfinite", call::AimAt{10, -Inf}, "BadArgument",
                "--aim '10,-inf'" + NotPanTilt, Args{"--aim", "10,-inf"}),
        refused("AimAtTiltNaN", call::AimAt{10, Nan}, "BadArgument", "--aim '10,nan'" + NotPanTilt,
                Args{"--aim", "10,nan"}),
        // Finite, so the span decides; the line shows the degrees short, typed or not.
        refused("AimAtFarBeyondTheSpan", call::AimAt{1e308, 10}, "BadArgument",
                "--aim 1e+308,10" + OutsideSpan, Args{"--aim", far + ",10"}),
        refused("AimAtFarBeyondTheSpanOnBoth", call::AimAt{1e308, 1e308}, "BadArgument",
                "--aim 1e+308,1e+308" + OutsideSpan, Args{"--aim", far + "," + far}),
        // Just below the span, and said so: not "0", which would be inside it.
        refused("AimAtATinyNegativePan", call::AimAt{-1e-300, 0}, "BadArgument",
                "--aim -1e-300,0" + OutsideSpan, Args{"--aim", decimalText(-1e-300) + ",0"}),
        refused("AimAtFarBeyondTheSpanWithNaN", call::AimAt{1e308, Nan}, "BadArgument",
                "--aim '1e+308,nan'" + NotPanTilt, std::nullopt),
        refused("AimAtNegativePan", call::AimAt{-0.5, 10}, "BadArgument",
                "--aim -0.5,10" + OutsideSpan, Args{"--aim", "-0.5,10"}),
        refused("AimAtNegativeTilt", call::AimAt{10, -1}, "BadArgument",
                "--aim 10,-1" + OutsideSpan, Args{"--aim", "10,-1"}),
        refused("AimAtJustPastTheRightStop", call::AimAt{270.001, 0}, "BadArgument",
                "--aim 270.001,0" + OutsideSpan, Args{"--aim", "270.001,0"}),
        accepted("AimAtTheFarCorner", call::AimAt{270, 45}, {AimAt{270, 45}},
                 Args{"--aim", "270,45"}),
        accepted("AimAtNegativeZero", call::AimAt{-0.0, 0}, {AimAt{0, 0}}, Args{"--aim", "-0,0"}),
        refused("AimAtWithNoTravelTimes", call::AimAt{10, 10}, "Unfinished", NotCalibrated,
                Args{"--aim", "10,10"}, Uncalibrated),

        refused("FireNone", call::Fire{0}, "BadArgument", "--fire '0'" + ShotsRange,
                Args{"--fire", "0"}),
        refused("FireOneTooMany", call::Fire{100}, "BadArgument", "--fire '100'" + ShotsRange,
                Args{"--fire", "100"}),
        refused("FireAllAnIntegerHolds", call::Fire{4294967295U}, "BadArgument",
                "--fire '4294967295'" + ShotsRange, Args{"--fire", "4294967295"}),
        accepted("FireTheMost", call::Fire{99}, {Fire{99}}, Args{"--fire", "99"}),
        accepted("FireOne", call::Fire{1}, {Fire{1}}, Args{"--fire", "1"}),

        accepted("AimAtATarget", call::Aim{"alice"}, {AimAt{120, 10}}, Args{"--aim", "alice"}),
        refused("AimAtNoName", call::Aim{""}, "BadArgument", AimMissing, Args{"--aim", ""}),
        refused("AimAtAnUnknownTarget", call::Aim{"carol"}, "BadArgument",
                "no target \"carol\"" + Targets, Args{"--aim", "carol"}),
        // A near miss is named, as on the command line.
        refused("AimAtAMistypedTarget", call::Aim{"alcie"}, "BadArgument",
                "no target \"alcie\"; did you mean alice? (the targets are: alice, bob)",
                Args{"--aim", "alcie"}),
        refused("AimAtATargetInOtherLetters", call::Aim{"Alice"}, "BadArgument",
                "no target \"Alice\"; did you mean alice? (the targets are: alice, bob)",
                Args{"--aim", "Alice"}),
        refused("AimAtAHugeName", call::Aim{huge}, "BadArgument",
                "no target \"" + huge + "\"" + Targets, Args{"--aim", huge}),
        refused("AimAtANameWithTerminalEscapes", call::Aim{"\x1b]0;owned\x07\x1b[2Jx"},
                "BadArgument", "no target \"\\x1b]0;owned\\x07\\x1b[2Jx\"" + Targets,
                Args{"--aim", "\x1b]0;owned\x07\x1b[2Jx"}),
        refused("AimAtANameWithAnEightBitEscape",
                call::Aim{"a\xc2\x9b"
                          "31mb"},
                "BadArgument", "no target \"a\\xc2\\x9b31mb\"" + Targets,
                Args{"--aim", "a\xc2\x9b"
                              "31mb"}),
        // A name is never read as another action.
        refused("AimAtANameThatIsAnAction", call::Aim{"--fire"}, "BadArgument", AimMissing,
                Args{"--aim", "--fire"}),
        refused("AimAtANameLikeAnOption", call::Aim{"-x"}, "BadArgument",
                "--aim '-x': neither PAN,TILT nor a target's name", Args{"--aim", "-x"}),
        refused("AimAtATargetWithNoTravelTimes", call::Aim{"alice"}, "Unfinished", NotCalibrated,
                Args{"--aim", "alice"}, Uncalibrated),

        refused("RunATimedRun", call::Run{{"5000", "left"}}, "BadArgument", TimedRun, std::nullopt),
        refused("RunAnAimWithNothingAfter", call::Run{{"--aim"}}, "BadArgument", AimMissing,
                Args{"--aim"}),
        refused("RunNothing", call::Run{{}}, "BadArgument", NotAChain, std::nullopt),
        refused("RunOnlyEmptyArguments", call::Run{{"", ""}}, "BadArgument", NotAChain,
                std::nullopt),
        refused("RunHelp", call::Run{{"--help"}}, "BadArgument", NotAChain, std::nullopt),
        // A misspelt option is what the command line says it is.
        refused("RunAMisspeltAction", call::Run{{"--hom"}}, "BadArgument",
                "unknown option \"--hom\"; did you mean --home? (korvanel --help lists them)",
                Args{"--hom"}),
        refused("RunAMisspeltOption", call::Run{{"--lsit"}}, "BadArgument",
                "unknown option \"--lsit\"; did you mean --list? (korvanel --help lists them)",
                Args{"--lsit"}),
        refused("RunAShortOptionInOtherLetters", call::Run{{"-v"}}, "BadArgument",
                "unknown option \"-v\"; did you mean -V? (korvanel --help lists them)", Args{"-v"}),
        refused("RunAMisspeltActionAfterTheFirst", call::Run{{"--aim", "10,10", "--frie"}},
                "BadArgument",
                "'--frie': not an action; did you mean --fire? (the actions are --home "
                "--calibrate --aim PAN,TILT --aim NAME --fire [N] --targets)",
                Args{"--aim", "10,10", "--frie"}),
        // The command line would read this as a timed run gone wrong; a caller of Run meant
        // a chain, and is told what Run takes.
        refused("RunAWord", call::Run{{"jump"}}, "BadArgument", NotAChain, std::nullopt),
        // The log would be the service's: the caller is told where it is.
        refused("RunWithDebug", call::Run{{"--debug", "--home"}}, "BadArgument",
                "--debug is not taken over the bus: the log is the service's, which korvanel "
                "--debug --service shows; nothing was sent",
                std::nullopt),
        refused("RunATimedRunWithABadWord", call::Run{{"5000", "jump"}}, "BadArgument", TimedRun,
                std::nullopt),
        // The table would go nowhere: the service prints nothing.
        refused("RunTargets", call::Run{{"--targets"}}, "BadArgument", TargetsNotServed,
                std::nullopt),
        refused("RunAChainWithTargets", call::Run{{"--aim", "alice", "--targets"}}, "BadArgument",
                TargetsNotServed, std::nullopt),
        refused("RunTheService", call::Run{{"--service"}}, "BadArgument", NotAChain, std::nullopt),
        refused("RunTheServiceWithMore", call::Run{{"--service", "--home"}}, "BadArgument",
                "--service takes nothing after it but --device WHICH and --idle-exit SECONDS, not "
                "'--home'",
                Args{"--service", "--home"}),
        refused("RunTooManyShots", call::Run{{"--home", "--fire", "100"}}, "BadArgument",
                "--fire '100'" + ShotsRange, Args{"--home", "--fire", "100"}),
        accepted("RunAChain", call::Run{{"--aim", "alice", "--fire", "2"}},
                 {AimAt{120, 10}, Fire{2}}, Args{"--aim", "alice", "--fire", "2"}),
        accepted("RunDropsEmptyArguments", call::Run{{"", "--home", ""}}, {Home{}},
                 Args{"", "--home", ""}),
        accepted("RunDropsAnEmptyArgumentBetweenActions", call::Run{{"--home", "", "--fire"}},
                 {Home{}, Fire{1}}, Args{"--home", "", "--fire"}),
        accepted("RunACalibrationBeforeAnAim", call::Run{{"--calibrate", "--aim", "10,10"}},
                 {Calibrate{}, AimAt{10, 10}}, Args{"--calibrate", "--aim", "10,10"}, Uncalibrated),
        refused("RunAnAimBeforeACalibration", call::Run{{"--aim", "10,10", "--calibrate"}},
                "Unfinished", NotCalibrated, Args{"--aim", "10,10", "--calibrate"}, Uncalibrated),
        refused("HomeWithASettingsFileThatCannotBeRead", call::Home{}, "BadArgument",
                std::string(FileMark) +
                    ": span/pan_degrees: \"wide\" is not a number of degrees (with '.' for a "
                    "fraction)",
                Args{"--home"}, "[span]\npan_degrees=wide\n"),
    };
}

class CallCheckTest : public testing::TestWithParam<Row> {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(config_.isValid());
        ASSERT_TRUE(QDir(config_.path()).mkpath("korvanel"));
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().settings);
        environment_.insert("XDG_CONFIG_HOME", config_.path());
    }

    QString settingsFile() const { return config_.path() + "/korvanel/korvanel.conf"; }

    // The sentence as the row gives it, with the settings file's path in its place.
    std::string expectedSentence() const
    {
        std::string sentence = GetParam().expected.sentence;
        if (const auto at = sentence.find(FileMark); at != std::string::npos)
            sentence.replace(at, std::string_view(FileMark).size(), settingsFile().toStdString());
        return sentence;
    }

    Outcome ofCall(const ActionCall &call) const
    {
        // As the service takes a call: checked, then made ready from the settings file. One
        // launcher, or none yet: the command line's own case.
        const auto chain = chainOfCall(call);
        auto prepared =
            std::holds_alternative<CallRefusal>(chain)
                ? std::variant<ActionSetup, CallRefusal>(std::get<CallRefusal>(chain))
                : prepareChain(std::get<ActionChain>(chain), readKnownPositionsFile(environment_),
                               [](const std::optional<std::string> &) {
                                   return std::variant<LauncherPick, CallRefusal>(LauncherPick{});
                               });
        if (const auto *refusal = std::get_if<CallRefusal>(&prepared)) {
            // The line is the command line's own, "korvanel: " first.
            EXPECT_EQ(refusal->line.rfind("korvanel: ", 0), 0U) << refusal->line.substr(0, 300);
            return {{}, std::string(busErrorName(refusal->error)), sentenceOfLine(refusal->line)};
        }
        return {std::get<ActionSetup>(prepared).actions, {}, {}};
    }

    // What the command line makes of `args` before it sends anything.
    Outcome ofCommandLine(const Args &args) const
    {
        std::vector<const char *> argv{"korvanel"};
        for (const std::string &arg : args)
            argv.push_back(arg.c_str());
        const Invocation invocation = parseInvocation(static_cast<int>(argv.size()), argv.data());
        if (const auto *error = std::get_if<ArgumentError>(&invocation))
            return {{},
                    std::string(busErrorName(busErrorOfStatus(ExitArgumentError))),
                    argumentErrorText(*error)};
        const auto *chain = std::get_if<ActionChain>(&invocation);
        if (!chain) {
            ADD_FAILURE() << "the command line reads no chain of actions here";
            return {};
        }
        auto setup = prepareActions(*chain, readKnownPositionsFile(environment_));
        if (const auto *failure = std::get_if<ActionSetupFailure>(&setup))
            return {{},
                    std::string(busErrorName(busErrorOfStatus(failure->status))),
                    sentenceOfLine(failure->line)};
        return {std::get<ActionSetup>(setup).actions, {}, {}};
    }

    QTemporaryDir config_;
    QProcessEnvironment environment_;
};

TEST_P(CallCheckTest, ComesToWhatTheCommandLineComesTo)
{
    const Row &row = GetParam();
    const Outcome outcome = ofCall(row.call);
    Outcome expected = row.expected;
    expected.sentence = expectedSentence();
    EXPECT_EQ(outcome, expected);
    if (row.args) {
        EXPECT_EQ(outcome, ofCommandLine(*row.args));
    }
}

TEST_P(CallCheckTest, ARefusalIsSafeToPrint)
{
    const Outcome outcome = ofCall(GetParam().call);
    for (std::size_t i = 0; i < outcome.sentence.size(); ++i) {
        const auto byte = static_cast<unsigned char>(outcome.sentence[i]);
        const bool c1 = byte == 0xc2 && i + 1 < outcome.sentence.size() &&
                        static_cast<unsigned char>(outcome.sentence[i + 1]) < 0xa0;
        ASSERT_FALSE(byte < 0x20 || byte == 0x7f || c1) << "a control character at " << i;
    }
}

std::string rowName(const testing::TestParamInfo<Row> &row)
{
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Calls, CallCheckTest, testing::ValuesIn(rows()), rowName);

} // namespace
} // namespace korvanel
