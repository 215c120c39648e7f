/*
 * Shows the program's messages as modal boxes over the parent window; each call returns once the
 * user has closed the box.
 */
#include "app/UserMessages.h"

#include <QMessageBox>

void DialogMessages::Warning(const QString& text) {
    QMessageBox::warning(parent_, QStringLiteral("Warning"), text);
}

void DialogMessages::Error(const QString& text) {
    QMessageBox::critical(parent_, QStringLiteral("Error"), text);
}

void DialogMessages::Plain(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pelmora"), text, QMessageBox::Ok, parent_);
    box.exec();
}

bool DialogMessages::Confirm(const QString& text) {
    // Only Yes gives true; dismissing the box with Escape counts as No.
    return QMessageBox::question(parent_, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
