#include "KnownPositions.h"

#include "DecimalText.h"
#include "PrintableText.h"

#include <algorithm>

namespace korvanel {

namespace {

bool isAsciiLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool isNameCharacter(char ch)
{
    return isAsciiLetter(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
}

} // namespace

bool isTargetName(std::string_view name)
{
    return !name.empty() && name.size() <= TargetNameMaxLength && isAsciiLetter(name.front()) &&
           std::all_of(name.begin(), name.end(), isNameCharacter);
}

std::string spanRangeText(const Span &span)
{
    return "pan 0 to " + decimalText(span.pan) + ", tilt 0 to " + decimalText(span.tilt) +
           " degrees";
}

std::string NoSuchTarget::text() const
{
    std::string line = "no target \"" + printable(name) + "\"";
    if (known.empty())
        return line + "; no targets are saved";
    line += "; the targets are: ";
    for (std::size_t i = 0; i < known.size(); ++i)
        line += (i ? ", " : "") + printable(known[i]);
    return line;
}

std::variant<NamedTarget, NoSuchTarget> findTarget(const KnownPositions &positions,
                                                   std::string_view name)
{
    NoSuchTarget unknown{std::string(name), {}};
    for (const NamedTarget &target : positions.targets) {
        if (target.name == name)
            return target;
        unknown.known.push_back(target.name);
    }
    return unknown;
}

} // namespace korvanel
