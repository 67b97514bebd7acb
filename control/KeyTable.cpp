#include "KeyTable.h"

#include "ControlState.h"

namespace korvanel {

std::optional<std::uint8_t> SelectorForKey(std::uint16_t key)
{
    switch (key) {
    case KeyUp:
        return SelUp;
    case KeyDown:
        return SelDown;
    case KeyLeft:
        return SelLeft;
    case KeyRight:
        return SelRight;
    case KeySpace:
        return SelFire;
    case KeyCtrl:
        return SelSlow;
    default:
        return std::nullopt;
    }
}

} // namespace korvanel
