#include "app/DialogMessages.h"

#include <QMessageBox>

void DialogMessages::warning(const QString& text) {
    QMessageBox::warning(parent_, QStringLiteral("Warning"), text);
}

void DialogMessages::error(const QString& text) {
    QMessageBox::critical(parent_, QStringLiteral("Error"), text);
}

void DialogMessages::plain(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pelmora"), text, QMessageBox::Ok, parent_);
    box.exec();
}

bool DialogMessages::confirm(const QString& text) {
    return QMessageBox::question(parent_, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
