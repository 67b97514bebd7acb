#pragma once

#include "Invocation.h"

#include <string>

namespace korvanel {

// "duraction" is the program's own spelling, kept on purpose: scripts may match this text.
inline constexpr const char *NotNumericText =
    "First parameter (duraction in milliseconds) needs to be numeric!";
inline constexpr const char *BadCommandText =
    "Only the following commands are accepted: left right up down fire slow";

// The forms of a watch's source, for the lines that refuse one.
inline constexpr const char *WatchSourceFormsText =
    "the source is github:OWNER/REPO, gitlab:GROUP/PROJECT or jenkins:URL";

// The line for arguments that are not acceptable, without "korvanel: ": a scripted run's
// fault in its fixed text; a chain's names the option and shows the argument at fault, made
// safe to print.
std::string argumentErrorText(const ArgumentError &error);

} // namespace korvanel
