#pragma once
// A keying line that answers when the test says so, and remembers what it was asked.
#include "ptt/KeyingLine.h"

#include <deque>
#include <functional>
#include <vector>

class FakeKeyingLine : public KeyingLine {
  public:
    FakeKeyingLine() { method_ = *parsePttMethod(QStringLiteral("rigctld:localhost:4532")); }
    const PttMethod& method() const override { return method_; }
    void setMethod(const PttMethod& method) override {
        method_ = method;
        methodsSet.push_back(method);
    }
    void testKey(const PttMethod& method, int ms) override {
        emit testAnswered(testOk, QStringLiteral("tested %1 for %2 ms").arg(pttMethodText(method)).arg(ms));
    }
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
    std::vector<PttMethod> methodsSet;
    bool testOk = true;
    std::deque<bool> pending;
    std::vector<bool> requests;

  private:
    PttMethod method_;
};
