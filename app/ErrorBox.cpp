/*
 * Builds a one-button critical message box and blocks until it is dismissed.
 */
#include "ErrorBox.h"

#include <QMessageBox>
#include <QPushButton>

void ShowArgumentError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Cancel);
    QAbstractButton *cancel = box.button(QMessageBox::Cancel);
    cancel->setText(QStringLiteral("Cancel"));
    if (auto *push = qobject_cast<QPushButton *>(cancel)) {
        // Push buttons in a dialog start as autoDefault, so showing it could make this one the
        // default.
        push->setAutoDefault(false);
        push->setDefault(false);
    }
    box.setEscapeButton(cancel);
    cancel->setFocus();
    box.exec();
}
