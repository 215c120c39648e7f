#pragma once
// Modal messages of the program. The window shows them through this interface so that tests can
// record them and answer questions without a dialog ever blocking.
#include <QString>

class QWidget;

class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void Warning(const QString& text) = 0;      // warning icon, OK
    virtual void Error(const QString& text) = 0;        // error icon, OK
    virtual void Plain(const QString& text) = 0;        // no icon, OK
    virtual bool Confirm(const QString& text) = 0;      // question, Yes/No; true for Yes
};

// The real dialogs (QMessageBox), parented to the main window.
class DialogMessages : public UserMessages {
public:
    explicit DialogMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Warning(const QString& text) override;
    void Error(const QString& text) override;
    void Plain(const QString& text) override;
    bool Confirm(const QString& text) override;

private:
    QWidget* parent_;
};
