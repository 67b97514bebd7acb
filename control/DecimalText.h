#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanel {

// Decimal numbers as the settings file and the table show them, the same in every locale:
// a '.' for the fraction, never a ',' (which separates PAN from TILT).

// Reads an optional '-', digits with at most one '.', and an optional exponent; nothing else
// (no spaces, no '+', no "inf" or "nan", no hex), and only finite values.
std::optional<double> parseDecimal(std::string_view text);

// The shortest fixed-point text that reads back as the same double: 120, 120.5, 0.001.
std::string decimalText(double value);

} // namespace korvanel
