#pragma once

#include "Invocation.h"

#include <string>
#include <string_view>
#include <vector>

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
// fault in its fixed text, which its box shows; a chain's names the option and shows the
// argument at fault, made safe to print, with the action meant where one is near.
std::string argumentErrorText(const ArgumentError &error);

// Every line standard error gets for the arguments, "korvanel: " first: the line above, and
// after a scripted run's fixed text one that names the argument refused and the word it was
// likely meant to be.
std::vector<std::string> argumentErrorLines(const ArgumentError &error);

// "; did you mean WORD?" for the one of `words` that `typed` is a near miss of (nearMiss), or
// nothing when none is near. WORD is made safe to print.
std::string didYouMeanText(std::string_view typed, const std::vector<std::string_view> &words);

} // namespace korvanel
