#pragma once
// A keying line that answers when the test says so, and remembers what it was asked.
#include "ptt/KeyingLine.h"

#include <deque>
#include <functional>
#include <vector>

class FakeKeyingLine : public KeyingLine {
  public:
    bool keys() const override { return method != QLatin1String("none"); }
    QString methodText() const override { return method; }
    void requestKey(bool on) override {
        pending.push_back(on);
        requests.push_back(on);
        if (onRequest) onRequest(on);
    }
    // Answers the oldest request.
    void answer(bool ok, std::int64_t atNs, const QString& error = QStringLiteral("no answer")) {
        const bool on = pending.front();
        pending.pop_front();
        emit keyAnswered(on, ok, atNs, error);
    }
    void loseKey(const QString& error) { emit lost(error); }

    std::function<void(bool on)> onRequest;
    QString method = QStringLiteral("rigctld:localhost:4532");
    std::deque<bool> pending;
    std::vector<bool> requests;
};
