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

} // namespace korvanel
