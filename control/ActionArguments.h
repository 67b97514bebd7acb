#pragma once

#include "Invocation.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvanel {

// What an action option takes from the argument after it.
enum class ActionValue {
    Nothing,     // takes none: --home
    Needed,      // the next argument, unless that is an action: --aim PAN,TILT
    WholeNumber, // the next argument when it is a whole number: --fire [N]
};

// One way of writing an action, as --help lists it.
struct ActionUsage {
    std::string_view form; // "--aim PAN,TILT"
    std::string_view help; // what it does; each '\n' starts a line of its own
};

using ActionRead = std::variant<Action, ArgumentError>;

// An option that makes an action of a chain: the parser, --help and the bash completion all
// read it from actionOptions(), so an action is added in one place.
struct ActionOption {
    std::string_view spelling; // exactly so
    ActionValue value;
    std::vector<ActionUsage> usages;
    // The action, from the argument it took: nothing when it takes none, or when the next
    // argument is not one it takes.
    ActionRead (*read)(std::optional<std::string_view> value);
    // Whether `action` is one this option makes.
    bool (*makes)(const Action &action);
};

// Every action option, in the order --help lists them.
const std::vector<ActionOption> &actionOptions();

// Whether `arg` is one of the options that make a chain of actions, spelled exactly so.
bool isActionOption(std::string_view arg);

// The option that makes `action`, as it is typed: "--aim" for an aim at degrees or at a target.
std::string_view actionSpelling(const Action &action);
// The arguments that the parser reads back as `action` exactly: its option, and what it takes
// (degrees spelled so that they read back as the same doubles, the number of shots).
std::vector<std::string> actionArguments(const Action &action);

// Reads every argument as a chain of actions: an ActionChain, or the ArgumentError of the first
// fault, with the argument at fault as typed. Degrees are read the same in every locale;
// whether they lie within the span is for whoever knows the span.
Invocation parseActionChain(const std::vector<std::string> &args);

} // namespace korvanel
