#pragma once

#include <QColor>

namespace korvanel {

// The window's colours: an indicator is red while its control is in force and white
// otherwise; the status light is lime while a launcher is driven and red otherwise.
inline const QColor clRed(255, 0, 0);
inline const QColor clWhite(255, 255, 255);
inline const QColor clLime(0, 255, 0);

} // namespace korvanel
