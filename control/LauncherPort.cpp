#include "LauncherPort.h"

#include <algorithm>

namespace korvanel {

namespace {

bool isPortCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == ':' || c == '+' || c == '-';
}

} // namespace

bool isPortName(std::string_view text)
{
    return !text.empty() && text.size() <= MaxPortLength &&
           std::all_of(text.begin(), text.end(), isPortCharacter);
}

} // namespace korvanel
