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

} // namespace korvanel
