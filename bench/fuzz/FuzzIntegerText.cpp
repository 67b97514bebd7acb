// libFuzzer target: parseInteger against a reference that reads the same grammar another way,
// a regular expression for the shape and a comparison of digit strings for the range. Any
// disagreement aborts with both answers.
#include "IntegerText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

namespace {

// Longer inputs are only run through parseInteger: std::regex recurses once per character.
constexpr std::size_t ReferenceLimit = 256;

std::string withoutLeadingZeros(const std::string &digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

std::optional<std::int32_t> referenceParse(const std::string &text)
{
    static const std::regex decimal("^ *([+-]?)([0-9]+)$");
    static const std::regex hex("^ *([+-]?)(?:\\$|[xX]|0[xX])([0-9a-fA-F]+)$");
    std::smatch m;
    if (std::regex_match(text, m, decimal)) {
        const bool negative = m[1] == "-";
        const std::string digits = withoutLeadingZeros(m[2]);
        const std::string limit = negative ? "2147483648" : "2147483647";
        if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
            return std::nullopt;
        const long long magnitude = std::stoll(digits);
        return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    }
    if (std::regex_match(text, m, hex)) {
        const std::string digits = withoutLeadingZeros(m[2]);
        if (digits.size() > 8)
            return std::nullopt;
        // The bit pattern, negated modulo 2^32 under a minus sign.
        std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
        if (m[1] == "-")
            bits = ~bits + 1u;
        return static_cast<std::int32_t>(bits);
    }
    return std::nullopt;
}

std::string describe(const std::optional<std::int32_t> &value)
{
    return value ? std::to_string(*value) : "refused";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::int32_t> parsed = korvanel::parseInteger(text);
    if (size > ReferenceLimit)
        return 0;
    const std::optional<std::int32_t> expected = referenceParse(text);
    if (parsed != expected) {
        std::fprintf(stderr, "parseInteger(\"%s\") gave %s, the reference %s\n", text.c_str(),
                     describe(parsed).c_str(), describe(expected).c_str());
        std::abort();
    }
    return 0;
}
