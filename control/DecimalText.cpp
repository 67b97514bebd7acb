#include "DecimalText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace korvanel {

std::optional<double> parseDecimal(std::string_view text)
{
    // from_chars also reads "inf" and "nan": only a digit, a '.' or a '-' may start a number.
    if (text.empty())
        return std::nullopt;
    const char first = text.front();
    if (first != '-' && first != '.' && (first < '0' || first > '9'))
        return std::nullopt;
    if (first == '-' && text.size() > 1 && text[1] != '.' && (text[1] < '0' || text[1] > '9'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string decimalText(double value)
{
    // The longest shortest-fixed form of a double is that of -5e-324: "-0." and 324 digits.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

std::string shortDecimalText(double value)
{
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || value == 0 || (magnitude >= 1e-5 && magnitude < 1e15))
        return decimalText(value);
    // 17 digits, a sign, a point and "e-324" at most.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific);
    return std::string(buffer.data(), result.ptr);
}

} // namespace korvanel
