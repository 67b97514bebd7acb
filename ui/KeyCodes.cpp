#include "KeyCodes.h"

#include "KeyTable.h"

#include <Qt>

std::uint16_t KeyCodeForQtKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return korvanel::KeyUp;
    case Qt::Key_Down:
        return korvanel::KeyDown;
    case Qt::Key_Left:
        return korvanel::KeyLeft;
    case Qt::Key_Right:
        return korvanel::KeyRight;
    case Qt::Key_Space:
        return korvanel::KeySpace;
    case Qt::Key_Control: // either Ctrl key
        return korvanel::KeyCtrl;
    default:
        return 0;
    }
}
