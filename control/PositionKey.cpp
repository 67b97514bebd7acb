#include "PositionKey.h"

#include <algorithm>
#include <cmath>

namespace korvanel {

std::optional<PlannedAction> keyAction(PositionKey key, const KnownPositions &positions)
{
    switch (key.kind) {
    case PositionKey::Kind::Home:
        return Home{};
    case PositionKey::Kind::Aim:
        if (key.target >= AimKeyCount || key.target >= positions.targets.size())
            return std::nullopt;
        return AimAt{positions.targets[key.target].pan, positions.targets[key.target].tilt};
    case PositionKey::Kind::Save:
    case PositionKey::Kind::Cancel:
        break;
    }
    return std::nullopt;
}

bool cancelsAction(Selector selector)
{
    return selector != Selector::Slow;
}

Position savedPosition(Position at, Span span)
{
    // Divided rather than multiplied by a tenth, so that 112.3 is the double "112.3" reads as.
    const auto saved = [](double degrees, double end) {
        return std::clamp(std::round(degrees * SavedDegreeParts) / SavedDegreeParts, 0.0, end);
    };
    return {saved(at.pan, span.pan), saved(at.tilt, span.tilt)};
}

} // namespace korvanel
