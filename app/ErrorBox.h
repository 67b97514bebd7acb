#pragma once

#include <QString>

// The modal argument-error box: error icon, title "Error", one "Cancel" button holding the
// focus and no default button, so Enter and Esc both dismiss it.
void ShowArgumentError(const QString &text);
