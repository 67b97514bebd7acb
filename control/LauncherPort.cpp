#include "LauncherPort.h"

#include <algorithm>

namespace korvanel {

namespace {

bool isPortCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == ':' || c == '+' || c == '-';
}

constexpr std::string_view NodeShortName = "hidraw";

} // namespace

bool isPortName(std::string_view text)
{
    return !text.empty() && text.size() <= MaxPortLength &&
           std::all_of(text.begin(), text.end(), isPortCharacter);
}

std::string chosenName(std::string_view which)
{
    const std::string_view number =
        which.starts_with(NodeShortName) ? which.substr(NodeShortName.size()) : std::string_view();
    if (!number.empty() &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "/dev/" + std::string(which);
    return std::string(which);
}

} // namespace korvanel
