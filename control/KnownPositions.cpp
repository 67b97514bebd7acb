#include "KnownPositions.h"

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

std::optional<TravelTimes> travelFor(const KnownPositions &positions, std::string_view port,
                                     bool onlyLauncher)
{
    for (const PortTravel &own : positions.portTravel) {
        if (own.port == port)
            return own.travel;
    }
    if (onlyLauncher && positions.portTravel.empty())
        return positions.travel;
    return std::nullopt;
}

} // namespace korvanel
