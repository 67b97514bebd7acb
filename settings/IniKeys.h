#pragma once

#include "IniLines.h"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvanel {

// The keys of the settings file by section. A section may come back later in the file and a
// key may be there twice: the last line of a key holds its value, and the keys keep the order
// in which the file first names them. Sections and keys are case-sensitive.
class IniKeys {
  public:
    using Key = std::pair<std::string_view, const IniLine *>; // the key and its value's line

    // The lines must outlive this.
    explicit IniKeys(const std::vector<IniLine> &lines);

    // The line holding the value of `key` in `section`, or null.
    const IniLine *find(std::string_view section, std::string_view key) const;
    // Every key of `section` once, in the file's order.
    std::vector<Key> keysOf(std::string_view section) const;
    // Every section once, in the order in which the file first names them; the section
    // without a name (keys above the first section) is not among them.
    const std::vector<std::string_view> &sections() const { return sectionOrder_; }

  private:
    struct Section {
        std::vector<std::string_view> order;
        std::unordered_map<std::string_view, const IniLine *> lines;
    };
    std::unordered_map<std::string_view, Section> sections_;
    std::vector<std::string_view> sectionOrder_;
};

} // namespace korvanel
