#pragma once

#include "Actions.h"
#include "ControlState.h"

#include <chrono>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korvanel {

// "duraction" is the program's own spelling, kept on purpose: scripts may match this text.
inline constexpr const char *NotNumericText =
    "First parameter (duraction in milliseconds) needs to be numeric!";
inline constexpr const char *BadCommandText =
    "Only the following commands are accepted: left right up down fire slow";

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

// --list: the launchers present, and whether they can be driven.
struct ListLaunchers {
    bool operator==(const ListLaunchers &) const = default;
};

// `korvanel MILLISECONDS [WORD...]`: hold the controls for the duration, then stop and exit.
// Zero or less ends the run at the first tick.
struct ScriptedRun {
    std::chrono::milliseconds duration{0};
    std::vector<Selector> controls; // as the words came, repeats included

    bool operator==(const ScriptedRun &) const = default;
};

// The arguments are not acceptable; the first fault decides the text. A scripted run has its
// two fixed texts; a fault in a chain of actions is worded in `detail`, naming the option.
struct ArgumentError {
    enum class Kind { NotNumeric, BadCommand, BadAction };
    Kind kind = Kind::NotNumeric;
    std::string detail; // BadAction only

    // Not an aggregate, so `ArgumentError{kind}` needs no empty detail spelled out.
    explicit ArgumentError(Kind errorKind, std::string badActionDetail = {})
        : kind(errorKind), detail(std::move(badActionDetail))
    {
    }

    std::string text() const
    {
        switch (kind) {
        case Kind::NotNumeric:
            return NotNumericText;
        case Kind::BadCommand:
            return BadCommandText;
        case Kind::BadAction:
            break;
        }
        return detail;
    }
    bool operator==(const ArgumentError &) const = default;
};

// What one start of the program is asked to do, read once from the command line.
using Invocation = std::variant<InteractiveRun, ShowHelp, ShowVersion, ListLaunchers, ScriptedRun,
                                ActionChain, ArgumentError>;

// The program's arguments from argv: argv[0] is skipped and empty arguments are dropped, so
// `korvanel ''` (an unset variable in a script) is an interactive run.
std::vector<std::string> programArguments(int argc, const char *const *argv);

// Reads the program's arguments. An option counts only as the first argument and ignores what
// follows it. A first argument that is an action (--home, --calibrate, --aim, --fire,
// --targets, spelled exactly so) starts a chain of actions that takes every argument.
// Otherwise the first argument is the duration, looked at before any word, and the words
// follow in order.
Invocation parseInvocation(const std::vector<std::string> &args);

// The same from argv as main gets it.
Invocation parseInvocation(int argc, const char *const *argv);

} // namespace korvanel
