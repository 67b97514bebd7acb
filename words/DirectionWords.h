#pragma once

#include "Command.h"
#include "Directions.h"

#include <iterator>
#include <string_view>

namespace korvanel {

// What the lines call each direction of Directions (control/): the way a travel goes, and the
// end stop it drives into.
struct DirectionWord {
    Command direction;
    std::string_view travel; // "right 6300 ms" in --targets
    std::string_view stop;   // "the upper end stop"
};

// In the order a line names several: pan before tilt, each from its end at 0 degrees.
inline constexpr DirectionWord DirectionWords[] = {
    {CmdLeft, "left", "left"},
    {CmdRight, "right", "right"},
    {CmdDown, "down", "lower"},
    {CmdUp, "up", "upper"},
};

// The words of a single direction.
constexpr const DirectionWord &directionWord(Command direction)
{
    for (const DirectionWord &word : DirectionWords) {
        if (word.direction == direction)
            return word;
    }
    return DirectionWords[0];
}

constexpr bool everyDirectionWorded()
{
    for (const Direction &direction : Directions) {
        if (directionWord(direction.command).direction != direction.command)
            return false;
    }
    return std::size(DirectionWords) == std::size(Directions);
}
static_assert(everyDirectionWorded(), "a direction of Directions has no words");

} // namespace korvanel
