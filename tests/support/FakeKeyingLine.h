#pragma once
// A keying line that answers when the test says so, and remembers what it was asked.
#include "ptt/KeyingLine.h"

#include <deque>
#include <functional>
#include <vector>

class FakeKeyingLine : public KeyingLine {
  public:
    explicit FakeKeyingLine(const PttMethod& method = *parsePttMethod(QStringLiteral("rigctld:localhost:4532")))
        : method_(method) {}
    const PttMethod& method() const override { return method_; }
    void setMethod(const PttMethod& method) override {
        method_ = method;
        methodsSet.push_back(method);
    }
    void testKey(const PttMethod& method, int ms) override {
        testsAsked.push_back(pttMethodText(method) + QStringLiteral(" for %1 ms").arg(ms));
        if (!holdTests) answerTest();
    }
    // Answers the last test asked for.
    void answerTest() {
        emit testAnswered(testOk, QStringLiteral("tested %1").arg(testsAsked.back()));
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
    bool holdTests = false; // a test is answered when answerTest says so
    std::vector<QString> testsAsked;
    std::deque<bool> pending;
    std::vector<bool> requests;

  private:
    PttMethod method_;
};
