#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// The width a terminal that reports none (a pseudo-terminal nobody sized, 0 columns) is taken
// to have, as most programs take it.
inline constexpr int UnknownTerminalColumns = 80;

// How many columns a terminal gives the character `code`: 0 for combining marks and
// zero-width characters, 2 for East Asian wide and fullwidth characters and emoji, 1 otherwise.
// Where terminals differ, the wider count is taken: a status line counted too wide is only cut
// a little sooner, one counted too narrow wraps.
int displayColumns(char32_t code);

// The status line `text` as a terminal `columns` wide shows it on one row: cut between
// characters to columns - 1 display columns at most, so the cursor never reaches the last
// column, where a terminal wraps to a row the next rewrite cannot reach. One column leaves
// room for nothing. 0 (no size reported) counts as UnknownTerminalColumns. `text` is UTF-8; a
// byte that does not begin a whole UTF-8 sequence counts as one column, alone.
std::string fitStatusLine(std::string_view text, int columns);

} // namespace korvanel
