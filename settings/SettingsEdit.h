#pragma once

#include "IniLines.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

struct IniValue {
    std::string key;
    std::string value; // as written: a number, or numbers and commas
};

// `content` with the keys of one section set to `values`, every other byte as it was:
// comments, blank lines, the order, other sections and keys, line endings, a byte-order mark,
// bytes that are not UTF-8. A key's line keeps its spacing and its comment, only the value's
// bytes change; a later line of the same key in that section goes, as it would hold the value
// in force. A key the section lacks follows its last key (in the section's last part, when it
// comes back later in the file); a section the file lacks is added at its end, after a blank
// line. Added lines end as the file's first line does. `lines` are those of `content`.
std::string withValues(std::string_view content, const std::vector<IniLine> &lines,
                       std::string_view section, const std::vector<IniValue> &values);

} // namespace korvanel
