#pragma once
// The real message boxes (QMessageBox), parented to the main window.
#include "session/UserMessages.h"

class QWidget;

class DialogMessages : public UserMessages {
public:
    explicit DialogMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void warning(const QString& text) override;
    void error(const QString& text) override;
    void plain(const QString& text) override;
    bool confirm(const QString& text) override;

private:
    QWidget* parent_;
};
