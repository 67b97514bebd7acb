#include "IntegerText.h"

#include <charconv>

namespace korvanel {

namespace {

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Length of a hex prefix at the start of `s`, or 0. "0x" wins over a plain leading zero only
// when a hex digit follows the x; "0x" alone is refused either way, since no digit follows.
std::size_t hexPrefixLength(std::string_view s)
{
    if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X'))
        return 1;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return 2;
    return 0;
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    if (rest.empty())
        return std::nullopt;

    if (const std::size_t prefix = hexPrefixLength(rest)) {
        std::string_view digits = rest.substr(prefix);
        if (digits.empty())
            return std::nullopt;
        std::uint64_t pattern = 0;
        for (char ch : digits) {
            const int d = hexDigit(ch);
            if (d < 0)
                return std::nullopt;
            pattern = pattern * 16 + static_cast<unsigned>(d);
            if (pattern > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Two's complement: $FFFFFFFF is -1. Negation wraps, as the pattern does.
        std::uint32_t bits = static_cast<std::uint32_t>(pattern);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }

    // Decimal: accumulate the magnitude and allow one more for the negative end.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    for (char ch : rest) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<unsigned>(ch - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

std::optional<int> parseCountWithin(std::string_view text, int low, int high)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    int count = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, count);
    if (text.empty() || ec != std::errc{} || ptr != end || count < low || count > high)
        return std::nullopt;
    return count;
}

} // namespace korvanel
