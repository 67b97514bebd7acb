#pragma once

class QWidget;

namespace korvanel {

// On X11, tells the window manager that `window` may be moved, minimised and closed, and
// neither resized nor maximised, without asking for any title-bar button. Window managers
// that draw a close button whenever closing is allowed still draw one. Elsewhere it does
// nothing: a Wayland compositor or Qt's own decorations decide by themselves.
void allowMoveMinimiseClose(QWidget &window);

} // namespace korvanel
