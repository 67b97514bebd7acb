#include "IniKeys.h"

namespace korvanel {

IniKeys::IniKeys(const std::vector<IniLine> &lines)
{
    // Keys above the first section are in the section without a name.
    Section *section = &sections_[std::string_view()];
    for (const IniLine &line : lines) {
        if (line.kind == IniLine::Kind::Section) {
            const auto [at, added] = sections_.try_emplace(line.name);
            if (added)
                sectionOrder_.push_back(line.name);
            section = &at->second;
        } else if (line.kind == IniLine::Kind::Key) {
            const auto [at, added] = section->lines.insert_or_assign(line.name, &line);
            if (added)
                section->order.push_back(line.name);
        }
    }
}

const IniLine *IniKeys::find(std::string_view section, std::string_view key) const
{
    const auto at = sections_.find(section);
    if (at == sections_.end())
        return nullptr;
    const auto line = at->second.lines.find(key);
    return line == at->second.lines.end() ? nullptr : line->second;
}

std::vector<IniKeys::Key> IniKeys::keysOf(std::string_view section) const
{
    std::vector<Key> keys;
    const auto at = sections_.find(section);
    if (at == sections_.end())
        return keys;
    keys.reserve(at->second.order.size());
    for (const std::string_view key : at->second.order)
        keys.emplace_back(key, at->second.lines.at(key));
    return keys;
}

} // namespace korvanel
