#include "PrintableText.h"

#include <cstddef>

namespace korvanel {

namespace {

bool within(unsigned byte, unsigned low, unsigned high)
{
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 character `text` starts with, or 0 for none: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t characterLength(std::string_view text)
{
    // Past the end reads as 0, which no sequence continues with.
    const auto byte = [text](std::size_t i) -> unsigned {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xbf; // the range of the second byte
    if (within(lead, 0xc2, 0xdf)) {
        length = 2;
    } else if (within(lead, 0xe0, 0xef)) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : low;
        high = lead == 0xed ? 0x9f : high;
    } else if (within(lead, 0xf0, 0xf4)) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : low;
        high = lead == 0xf4 ? 0x8f : high;
    } else {
        return 0;
    }
    if (!within(byte(1), low, high))
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!within(byte(i), 0x80, 0xbf))
            return 0;
    }
    return length;
}

void appendEscaped(std::string &out, unsigned char byte)
{
    static constexpr char Digits[] = "0123456789abcdef";
    out += "\\x";
    out += Digits[byte >> 4];
    out += Digits[byte & 0xf];
}

} // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = characterLength(text.substr(i));
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool control =
            (length == 1 && (lead < 0x20 || lead == 0x7f)) ||
            (length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0);
        if (length == 0) {
            // One byte at a time: a character after a broken one is kept.
            appendEscaped(out, lead);
            ++i;
            continue;
        }
        if (lead == '\\') {
            out += "\\\\";
        } else if (control) {
            for (std::size_t k = 0; k < length; ++k)
                appendEscaped(out, static_cast<unsigned char>(text[i + k]));
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

} // namespace korvanel
