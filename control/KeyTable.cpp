#include "KeyTable.h"

#include "ControlState.h"

namespace korvanel {

std::optional<Selector> selectorForKey(std::uint16_t key)
{
    switch (key) {
    case KeyUp:
        return Selector::Up;
    case KeyDown:
        return Selector::Down;
    case KeyLeft:
        return Selector::Left;
    case KeyRight:
        return Selector::Right;
    case KeySpace:
        return Selector::Fire;
    case KeyCtrl:
        return Selector::Slow;
    default:
        return std::nullopt;
    }
}

} // namespace korvanel
