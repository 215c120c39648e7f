#pragma once
// Modal messages of the program. The tone session and the window show them through this interface, so
// that tests can record them and answer questions without a dialog ever blocking.
#include <QString>

class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void warning(const QString& text) = 0; // warning icon, OK
    virtual void error(const QString& text) = 0;   // error icon, OK
    virtual void plain(const QString& text) = 0;   // no icon, OK
    virtual bool confirm(const QString& text) = 0; // question, Yes/No; true for Yes
};
