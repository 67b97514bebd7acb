#include "StatusFit.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace korvanel {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Combining marks and zero-width characters of the common blocks. A mark not listed counts as
// one column, which only cuts the line sooner. U+FE0F is not here: it asks for an emoji's
// wide form, so it counts the column that form takes beyond a narrow character.
constexpr Range ZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},   {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2060, 0x2064},   {0x20D0, 0x20FF},
    {0xFE00, 0xFE0E}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters and emoji, in whole blocks where a block is mostly
// wide: counted wide where a terminal may draw them so.
constexpr Range Wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},
    {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},
    {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274E},
    {0x2753, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N> bool within(const Range (&ranges)[N], char32_t code)
{
    // Sorted and apart: the first range that ends at or after `code` is the only candidate.
    const Range *range = std::lower_bound(std::begin(ranges), std::end(ranges), code,
                                          [](const Range &r, char32_t c) { return r.last < c; });
    return range != std::end(ranges) && range->first <= code;
}

struct Character {
    std::size_t length; // in bytes
    int columns;
};

// The character `text` starts with. The texts come from the program's own words and from
// printable(), so they are UTF-8; a byte that is not the start of a whole sequence stands alone,
// so the cut never falls inside one.
Character firstCharacter(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    char32_t code = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    }
    if (length == 1 || text.size() < length)
        return {1, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80)
            return {1, 1};
        code = (code << 6) | (byte & 0x3Fu);
    }
    return {length, displayColumns(code)};
}

} // namespace

int displayColumns(char32_t code)
{
    if (within(ZeroWidth, code))
        return 0;
    return within(Wide, code) ? 2 : 1;
}

std::string fitStatusLine(std::string_view text, int columns)
{
    if (columns <= 0)
        columns = UnknownTerminalColumns;
    int room = columns - 1;
    std::size_t end = 0;
    while (end < text.size()) {
        const Character next = firstCharacter(text.substr(end));
        if (next.columns > room)
            break;
        room -= next.columns;
        end += next.length;
    }
    return std::string(text.substr(0, end));
}

} // namespace korvanel
