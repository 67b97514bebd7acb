/*
 * Sets the keys of one section in an INI text by going over its lines twice. The first pass
 * decides what becomes of each line and finds where the section's keys end; the second copies the
 * content piece by piece, swapping in new values and adding the missing keys on the way. Bytes are
 * copied by the offsets in `lines`, so these must come from exactly this `content`.
 */
#include "SettingsEdit.h"

#include <optional>
#include <unordered_map>

namespace korvanel {

namespace {

using Kind = IniLine::Kind;

// "\r\n" when the file's first line ends so, else "\n".
std::string_view lineEnding(std::string_view content, const std::vector<IniLine> &lines)
{
    // A line with no line break has `next` equal to `end` and tells nothing about endings, so it
    // is passed over.
    for (const IniLine &line : lines)
        if (line.next > line.end)
            return content.substr(line.end, line.next - line.end) == "\r\n" ? "\r\n" : "\n";
    return "\n";
}

} // namespace

std::string withValues(std::string_view content, const std::vector<IniLine> &lines,
                       std::string_view section, const std::vector<IniValue> &values)
{
    constexpr std::size_t Keep = static_cast<std::size_t>(-1);
    constexpr std::size_t Drop = Keep - 1;
    std::unordered_map<std::string_view, std::size_t> wanted;
    for (std::size_t i = 0; i < values.size(); ++i)
        wanted.emplace(values[i].key, i);

    // What becomes of each line: Keep, Drop, or the index of the value it takes.
    std::vector<std::size_t> fate(lines.size(), Keep);
    std::vector<bool> written(values.size(), false);
    std::optional<std::size_t> last; // the section's last key, or its header
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine &line = lines[i];
        if (line.kind == Kind::Section)
            inSection = line.name == section;
        if (!inSection || (line.kind != Kind::Section && line.kind != Kind::Key))
            continue;
        // Blank and comment lines do not move `last`: where `right_ms=900` is followed by a blank
        // line and `[span]`, an added key goes right below `right_ms`, not below the blank.
        last = i;
        if (line.kind != Kind::Key)
            continue;
        const auto value = wanted.find(line.name);
        if (value == wanted.end())
            continue;
        fate[i] = written[value->second] ? Drop : value->second;
        written[value->second] = true;
    }

    const std::string_view ending = lineEnding(content, lines);
    std::string out;
    out.reserve(content.size() + 64 * values.size());
    std::size_t head = 0; // the byte-order mark, which is no line
    const auto atLineStart = [&] { return out.size() == head || out.back() == '\n'; };
    // Adds what the first pass found no line for. After a final `[travel]` with no line break, an
    // ending has to come first, or the text would run on as `[travel]left_ms=900`.
    const auto addMissing = [&] {
        bool ended = atLineStart();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (written[i])
                continue;
            if (!ended)
                out += ending;
            ended = true;
            out += values[i].key;
            out += '=';
            out += values[i].value;
            out += ending;
        }
    };

    out.append(content.substr(0, lines.empty() ? content.size() : lines.front().begin));
    head = out.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine &line = lines[i];
        if (fate[i] == Keep) {
            out.append(content.substr(line.begin, line.next - line.begin));
        } else if (fate[i] != Drop) {
            out.append(content.substr(line.begin, line.valueBegin - line.begin));
            out.append(values[fate[i]].value);
            out.append(content.substr(line.valueEnd, line.next - line.valueEnd));
        }
        if (last == i)
            addMissing();
    }
    // `last` is empty only when no header matched, so every value is still unwritten. A file
    // ending in `[fire]` with no line break gets two endings, one to close that line and one for
    // the blank line; an empty file gets neither.
    if (!last) {
        if (!atLineStart())
            out += ending;
        if (!lines.empty() && lines.back().kind != Kind::Blank)
            out += ending;
        out += '[';
        out += section;
        out += ']';
        out += ending;
        addMissing();
    }
    return out;
}

} // namespace korvanel
