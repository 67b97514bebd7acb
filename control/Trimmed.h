#pragma once

#include <string_view>

namespace korvanel {

// `text` without the blanks (spaces and tabs) around it, as the settings file's values and
// the words inside them are read.
inline std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace korvanel
