#include "ErrorBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace korvanel {

void showArgumentError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Cancel);
    QAbstractButton *cancel = box.button(QMessageBox::Cancel);
    cancel->setText(QStringLiteral("Cancel"));
    // Enter presses the button that has the focus (auto-default), not a designated default.
    if (auto *push = qobject_cast<QPushButton *>(cancel)) {
        push->setAutoDefault(true);
        push->setDefault(false);
    }
    box.setEscapeButton(cancel);
    cancel->setFocus();
    box.exec();
}

} // namespace korvanel
