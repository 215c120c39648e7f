#pragma once
// Modal messages of the program. The window shows them through this interface so that tests can
// record them and answer questions without a dialog ever blocking.
#include <QString>

class QWidget;

class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void warning(const QString& text) = 0;      // warning icon, OK
    virtual void error(const QString& text) = 0;        // error icon, OK
    virtual void plain(const QString& text) = 0;        // no icon, OK
    virtual bool confirm(const QString& text) = 0;      // question, Yes/No; true for Yes
};

// The real dialogs (QMessageBox), parented to the main window.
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
