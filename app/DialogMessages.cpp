/*
 * Shows the session's messages as modal boxes over the parent window. Each text passes through
 * translatedMessage() first, and each call returns only once the user has closed the box.
 */
#include "app/DialogMessages.h"

#include "app/MessageTranslation.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
// Looks up the titles under the context "DialogMessages", which the translation files must use
// too.
QString tr(const char* text) { return QCoreApplication::translate("DialogMessages", text); }
} // namespace

void DialogMessages::warning(const QString& text) {
    QMessageBox::warning(parent_, tr("Warning"), translatedMessage(text));
}

void DialogMessages::error(const QString& text) {
    QMessageBox::critical(parent_, tr("Error"), translatedMessage(text));
}

void DialogMessages::plain(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pelmora"), translatedMessage(text), QMessageBox::Ok, parent_);
    box.exec();
}

// Only Yes gives true; Escape or closing the box counts as No.
bool DialogMessages::confirm(const QString& text) {
    return QMessageBox::question(parent_, tr("Confirm"), translatedMessage(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
