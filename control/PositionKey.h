#pragma once

#include "Aim.h"
#include "ControlState.h"
#include "KnownPositions.h"
#include "PlannedActions.h"

#include <cstddef>
#include <optional>

namespace korvanel {

// The window's keys for known positions, beside the key table's: H homes, 1 to 9 aim at the
// first nine targets of the settings in the file's order, S saves where the launcher points as
// a target, Esc cancels a running H or 1 to 9. Each acts when pressed; a release means nothing.
struct PositionKey {
    enum class Kind { Home, Aim, Save, Cancel };

    Kind kind = Kind::Home;
    std::size_t target = 0; // Aim: the target's index in the file, below AimKeyCount

    bool operator==(const PositionKey &) const = default;
};

// The keys 1 to 9.
inline constexpr std::size_t AimKeyCount = 9;

// The action of H, or of an aim key on the target of its number; none for S and Esc, and for a
// number with no target.
std::optional<PlannedAction> keyAction(PositionKey key, const KnownPositions &positions);

// Whether a key of the key table cancels a running H or 1 to 9: those that drive (the arrows
// and Space) do; Ctrl, which only slows them, does not.
bool cancelsAction(Selector selector);

// A saved target keeps tenths of a degree: dead reckoning tells no finer, and the file reads
// well ("alice=112.3, 10").
inline constexpr double SavedDegreeParts = 10;

// Where S saves a target for the launcher pointing `at`: rounded to SavedDegreeParts, within
// the span.
Position savedPosition(Position at, Span span);

} // namespace korvanel
