#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// Text another program or the system chose (a process name, a device node), made safe to
// print: control characters (C0, DEL, C1) and bytes that are not UTF-8 become \xHH, a
// backslash becomes \\, so the text can neither drive the terminal nor forge a line, and
// reads back unambiguously. Printable UTF-8 is kept as it is.
std::string printable(std::string_view text);

} // namespace korvanel
