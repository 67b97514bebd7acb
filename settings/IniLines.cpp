#include "IniLines.h"

#include <optional>

namespace korvanel {

namespace {

using Kind = IniLine::Kind;

constexpr std::string_view ByteOrderMark = "\xef\xbb\xbf";

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// [from, to) of `text` without the blanks at either end.
void trim(std::string_view text, std::size_t &from, std::size_t &to)
{
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
}

// Where a comment after a value or a section starts in [from, to): a ';' with a blank before
// it. `to` when there is none.
std::size_t commentStart(std::string_view text, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (text[i] == ';' && i > 0 && isBlank(text[i - 1]))
            return i;
    return to;
}

// Whether [from, to) holds nothing but blanks and perhaps a comment.
bool onlyComment(std::string_view text, std::size_t from, std::size_t to)
{
    trim(text, from, to);
    return from == to || (text[from] == ';' && isBlank(text[from - 1]));
}

// The text of one line, [from, to) of the content, ending excluded.
std::optional<IniLine> lineOf(std::string_view text, std::size_t from, std::size_t to)
{
    IniLine line;
    line.begin = from;
    line.end = to;
    trim(text, from, to);
    if (from == to)
        return line;
    if (text[from] == ';' || text[from] == '#') {
        line.kind = Kind::Comment;
        return line;
    }
    if (text[from] == '[') {
        const std::size_t close = text.find(']', from);
        if (close >= to || !onlyComment(text, close + 1, to))
            return std::nullopt;
        std::size_t nameFrom = from + 1, nameTo = close;
        trim(text, nameFrom, nameTo);
        line.kind = Kind::Section;
        line.name = text.substr(nameFrom, nameTo - nameFrom);
        return line;
    }
    const std::size_t equals = text.find('=', from);
    if (equals >= to)
        return std::nullopt;
    std::size_t keyFrom = from, keyTo = equals;
    trim(text, keyFrom, keyTo);
    if (keyFrom == keyTo)
        return std::nullopt;
    line.kind = Kind::Key;
    line.name = text.substr(keyFrom, keyTo - keyFrom);

    std::size_t valueFrom = equals + 1;
    trim(text, valueFrom, to);
    if (valueFrom < to && text[valueFrom] == '"') {
        const std::size_t close = text.find('"', valueFrom + 1);
        if (close < to && onlyComment(text, close + 1, to)) {
            line.value = text.substr(valueFrom + 1, close - valueFrom - 1);
            line.valueBegin = valueFrom;
            line.valueEnd = close + 1;
            return line;
        }
    }
    std::size_t valueTo = commentStart(text, valueFrom, to);
    trim(text, valueFrom, valueTo);
    // An empty value is written right after the '=', so that a comment keeps its blank.
    if (valueFrom == valueTo)
        valueFrom = valueTo = equals + 1;
    line.value = text.substr(valueFrom, valueTo - valueFrom);
    line.valueBegin = valueFrom;
    line.valueEnd = valueTo;
    return line;
}

} // namespace

std::variant<std::vector<IniLine>, BadIniLine> iniLines(std::string_view content)
{
    std::vector<IniLine> lines;
    std::size_t from = content.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    while (from < content.size()) {
        const std::size_t newline = content.find('\n', from);
        const std::size_t next = newline == std::string_view::npos ? content.size() : newline + 1;
        std::size_t to = newline == std::string_view::npos ? content.size() : newline;
        if (to > from && content[to - 1] == '\r')
            --to;
        std::optional<IniLine> line = lineOf(content, from, to);
        if (!line)
            return BadIniLine{lines.size() + 1};
        line->next = next;
        lines.push_back(*line);
        from = next;
    }
    return lines;
}

} // namespace korvanel
