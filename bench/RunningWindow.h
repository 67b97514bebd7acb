#pragma once

#include "Unit1.h"

#include <QApplication>

namespace korvanel::bench {

// The window runWindow has made, among the application's top-level widgets; nothing while
// there is none.
inline TwPindle *runningWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TwPindle *>(widget))
            return window;
    }
    return nullptr;
}

} // namespace korvanel::bench
