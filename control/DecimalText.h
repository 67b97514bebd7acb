#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanel {

// Decimal numbers as the settings file, the command line and the table show them, the same
// in every locale: a '.' for the fraction, never a ',' (which separates PAN from TILT).

// Reads an optional '-' and digits with at most one '.'; nothing else (no exponent, no
// spaces, no '+', no "inf" or "nan", no hex), and only finite values. The one reader of
// degrees: --aim PAN,TILT and the settings file take the same texts.
std::optional<double> parseDecimal(std::string_view text);

// The shortest fixed-point text that reads back as the same double: 120, 120.5, 0.001.
std::string decimalText(double value);

// A number for a line someone reads: as decimalText from 0.00001 up to below 1e15, so that
// degrees show as they were typed; beyond, the shortest exponent form (1e+308, -1e-300), never
// hundreds of digits. Either way the text reads back as the same double, so it never shows a
// value the line's judgement was not about: a tiny negative number is not "0".
std::string shortDecimalText(double value);

} // namespace korvanel
