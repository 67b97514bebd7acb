#pragma once

#include "Actions.h"
#include "ControlState.h"
#include "WatchSource.h"

#include <chrono>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korvanel {

// The window, driven by the keyboard: no arguments.
struct InteractiveRun {
    bool operator==(const InteractiveRun &) const = default;
};

// --help, -h: the usage on standard output.
struct ShowHelp {
    bool operator==(const ShowHelp &) const = default;
};

// --version, -V: the version on standard output.
struct ShowVersion {
    bool operator==(const ShowVersion &) const = default;
};

// --list: the launchers present, and whether they can be driven; `--list --json` as one JSON
// array for programs.
struct ListLaunchers {
    bool json = false;

    bool operator==(const ListLaunchers &) const = default;
};

// --service: korvanel on the session bus, with no window, until it is told to end, or with
// --idle-exit until it has not been needed for that long.
struct ServeOnBus {
    std::optional<std::string> device{}; // --device WHICH before or after it, as typed
    bool debug = false;                  // --debug before it: the log categories on stderr
    std::optional<std::chrono::seconds> idleExit{}; // --idle-exit SECONDS after it

    bool operator==(const ServeOnBus &) const = default;
};

// --watch [SOURCE]: follow a CI and fire at whoever breaks the build, through the korvanel
// that serves the session bus. With no SOURCE, the settings file's source= names it.
struct WatchCi {
    std::optional<WatchSource> source{};
    std::optional<std::string> device{}; // --device WHICH before it, as typed
    bool debug = false;                  // --debug before it: the log categories on stderr

    bool operator==(const WatchCi &) const = default;
};

// `korvanel MILLISECONDS [WORD...]`: hold the controls for the duration, then stop and exit.
// Zero or less ends the run at the first tick.
struct ScriptedRun {
    std::chrono::milliseconds duration{0};
    std::vector<Selector> controls; // as the words came, repeats included

    bool operator==(const ScriptedRun &) const = default;
};

// The arguments are not acceptable; the first fault decides. words/ArgumentWords says it: a
// scripted run has its two fixed texts, a fault of a chain of actions names the option and
// shows the argument as it was typed.
struct ArgumentError {
    enum class Kind {
        NotNumeric,         // a scripted run's first argument `given` is no duration
        BadCommand,         // a scripted run's word `given` is none of the commands
        UnknownOption,      // the first argument `given` looks like an option and is none
        NotAnAction,        // `given` stands in a chain where an action belongs
        AimMissing,         // --aim with nothing it takes after it
        AimNotPanTilt,      // --aim `given` has a comma, and PAN or TILT is no number of degrees
        AimOneNumber,       // --aim `given` is one number: PAN or TILT is missing
        AimNotAName,        // --aim `given` is neither PAN,TILT nor a name a target can have
        ShotsOutOfRange,    // --fire `given` is no whole number from 1 to MaxShots
        DeviceMissing,      // --device with no launcher after it
        DeviceMisplaced,    // --device WHICH followed by `given`: neither actions nor --service
        DeviceTwice,        // --device before --service and again after it
        AfterService,       // --service followed by `given`, which is no --device WHICH and no
                            // --idle-exit SECONDS
        DebugMisplaced,     // --debug followed by `given`: neither actions nor --service
        IdleExitMissing,    // --idle-exit with no number after it
        IdleExitOutOfRange, // --idle-exit `given` is no whole number from MinIdleExit to
                            // MaxIdleExit seconds
        IdleExitTwice,      // --idle-exit given twice
        IdleExitMisplaced,  // --idle-exit SECONDS where --service has not come before it
        NotASource,         // --watch `given`: none of the sources a watch follows
        AfterWatch          // --watch [SOURCE] followed by `given`
    };
    Kind kind = Kind::NotNumeric;
    std::string given; // the argument as typed, not yet printable; empty where none is at fault

    // Not an aggregate, so `ArgumentError{kind}` needs no empty argument spelled out.
    explicit ArgumentError(Kind errorKind, std::string givenArgument = {})
        : kind(errorKind), given(std::move(givenArgument))
    {
    }

    // Whether the fault is one of the timed form's two (`korvanel MILLISECONDS [WORD...]`),
    // which alone are shown in a box as well.
    bool ofTimedForm() const { return kind == Kind::NotNumeric || kind == Kind::BadCommand; }

    bool operator==(const ArgumentError &) const = default;
};

// Names the launcher the actions or --service drive.
inline constexpr std::string_view DeviceOption = "--device";
// After --list: the list as JSON.
inline constexpr std::string_view JsonOption = "--json";
// Serves the session bus; `--device WHICH` may stand before it or after it.
inline constexpr std::string_view ServiceOption = "--service";
// Follows a CI; `--device WHICH` may stand before it, SOURCE after it.
inline constexpr std::string_view WatchOption = "--watch";
// After --service, before or after its --device WHICH: the service ends once it has not been
// needed for SECONDS.
inline constexpr std::string_view IdleExitOption = "--idle-exit";
// Switches korvanel's own log categories on; first, before the actions or --service. What
// stands after it is read as a command line of its own, and taken when what it asks for has
// a `debug` member: a new run that can be logged needs only that member.
inline constexpr std::string_view DebugOption = "--debug";

// Every option a first argument may be, in the order --help gives them, the actions
// included: what an unknown option is compared with, and what the completion offers.
const std::vector<std::string_view> &firstArgumentOptions();

// Whether `arg` is written as an option is: "--" or "-" and then an ASCII letter.
bool looksLikeOption(std::string_view arg);

// What one start of the program is asked to do, read once from the command line.
using Invocation = std::variant<InteractiveRun, ShowHelp, ShowVersion, ListLaunchers, ServeOnBus,
                                WatchCi, ScriptedRun, ActionChain, ArgumentError>;

// The program's arguments from argv: argv[0] is skipped and empty arguments are dropped, so
// `korvanel ''` (an unset variable in a script) is an interactive run; only the one after a
// leading --device (or after a --device that follows a leading --service, a leading --debug
// aside) is kept, so that `--device ''` is refused rather than taking what follows.
std::vector<std::string> programArguments(int argc, const char *const *argv);
// The same rule for arguments given as a list (a chain over the bus), all of them arguments.
std::vector<std::string> programArguments(const std::vector<std::string> &given);

// Reads the program's arguments. An option counts only as the first argument and ignores what
// follows it, but for --list, which takes --json right after it, and --service, which takes
// `--device WHICH` and `--idle-exit SECONDS` after it, in either order, and nothing else, and
// --watch, which takes one SOURCE after it and nothing else; `--device WHICH` may stand before
// the actions, --service or --watch, which then count from the third argument, and --debug
// before all of that. A first argument that is an action (--home,
// --calibrate, --aim, --fire, --targets, spelled exactly so) starts a chain of actions that
// takes every argument. A first argument written like an option that is none (and no
// integer either, as -x2A is) is an unknown option. Otherwise the first argument is the
// duration, looked at before any word, and the words follow in order.
Invocation parseInvocation(const std::vector<std::string> &args);

// Whether the invocation asks for korvanel's own log categories (--debug).
bool debugAsked(const Invocation &invocation);

// The same from argv as main gets it.
Invocation parseInvocation(int argc, const char *const *argv);

} // namespace korvanel
