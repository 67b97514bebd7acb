#include "KeyCodes.h"

#include "KeyTable.h"

#include <Qt>

namespace korvanel {

std::uint16_t keyCodeForQtKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return KeyUp;
    case Qt::Key_Down:
        return KeyDown;
    case Qt::Key_Left:
        return KeyLeft;
    case Qt::Key_Right:
        return KeyRight;
    case Qt::Key_Space:
        return KeySpace;
    case Qt::Key_Control: // either Ctrl key
        return KeyCtrl;
    default:
        return 0;
    }
}

std::optional<PositionKey> positionKeyForQtKey(int qtKey)
{
    using Kind = PositionKey::Kind;
    if (qtKey >= Qt::Key_1 && qtKey < Qt::Key_1 + static_cast<int>(AimKeyCount))
        return PositionKey{Kind::Aim, static_cast<std::size_t>(qtKey - Qt::Key_1)};
    switch (qtKey) {
    case Qt::Key_H:
        return PositionKey{Kind::Home};
    case Qt::Key_S:
        return PositionKey{Kind::Save};
    case Qt::Key_Escape:
        return PositionKey{Kind::Cancel};
    default:
        return std::nullopt;
    }
}

} // namespace korvanel
