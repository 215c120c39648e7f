#pragma once
// The session's messages for a program without a window: the first problem written as one line on
// stderr, after the program's name (it ends the run); a question is answered "no".
#include "session/UserMessages.h"

#include <QString>

#include <functional>
#include <utility>

class StderrMessages : public UserMessages {
public:
    explicit StderrMessages(QString program) : program_(std::move(program)) {}

    void warning(const QString& text) override { problem(text); }
    void error(const QString& text) override { problem(text); }
    void plain(const QString& text) override { problem(text); }
    bool confirm(const QString& text) override;

    // A line of the program's own, as the messages are written.
    void write(const QString& text) const;

    bool problemReported() const { return problemReported_; }
    // Runs after a problem was written (the session shows only problems as messages).
    std::function<void()> onProblem;

private:
    void problem(const QString& text);

    QString program_;
    bool problemReported_ = false;
};

// A message's lines (the session breaks them with CR, LF or both) joined into one.
QString oneLine(const QString& text);
