#pragma once

#include <QString>

namespace korvanel {

// The modal argument-error box: error icon, title "Error", one "Cancel" button holding the
// focus and no default button, so Enter and Esc both dismiss it.
void showArgumentError(const QString &text);

} // namespace korvanel
