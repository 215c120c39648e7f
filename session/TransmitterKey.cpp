/*
 * Runs the key as a state machine: Off, KeyingOn, On, Releasing and back to Off. A request goes
 * out through the line, and apart from that step the state moves only when keyAnswered brings the
 * reply, so there is at most one request under way. Wishes that arrive in between are kept in
 * flags, which keyAnswered acts on. Two one-shot timers work while the key is on: one ends the
 * tail, the other reports a transmission that lasts too long.
 */
#include "session/TransmitterKey.h"

#include "ptt/KeyingLine.h"
#include "timer/PrecisionTimer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
constexpr EdgeNs kNsPerMs = 1'000'000;

void armAfter(PrecisionTimer* timer, EdgeNs delayNs) {
    // Rounded up so that the timer is not set short: 1,500,000 ns becomes 2 ms. A moment already
    // past gives 1 ms.
    const EdgeNs ms = std::clamp<EdgeNs>((delayNs + kNsPerMs - 1) / kNsPerMs, 1, std::numeric_limits<int>::max());
    timer->setEnabled(false);
    timer->setInterval(static_cast<int>(ms));
    timer->setEnabled(true);
}
} // namespace

TransmitterKey::TransmitterKey(KeyingLine& line, TimerService& timers, QObject* parent)
    : QObject(parent), line_(line), clock_(timers) {
    tailTimer_ = new PrecisionTimer(this, timers);
    tailTimer_->setObjectName(QStringLiteral("transmitterTailTimer"));
    tailTimer_->setMode(kTimerOneShot);
    tailTimer_->setOnTimer([this](PrecisionTimer*) {
        tailTimer_->setEnabled(false);
        if (state_ == State::On) requestOff();
    });
    timeoutTimer_ = new PrecisionTimer(this, timers);
    timeoutTimer_->setObjectName(QStringLiteral("transmitterTimeoutTimer"));
    timeoutTimer_->setMode(kTimerOneShot);
    timeoutTimer_->setOnTimer([this](PrecisionTimer*) {
        timeoutTimer_->setEnabled(false);
        if (state_ == State::On) emit timedOut();
    });
    connect(&line_, &KeyingLine::keyAnswered, this, &TransmitterKey::keyAnswered);
    connect(&line_, &KeyingLine::lost, this, &TransmitterKey::lost);
}

bool TransmitterKey::keys() const { return line_.keys(); }

bool TransmitterKey::readyFor(EdgeNs& startAt, EdgeNs leastSoundDelayNs) {
    if (state_ == State::On) {
        tailTimer_->setEnabled(false);
        // With a lead-in of 200 ms and a least sound delay of 30 ms, the start may come 170 ms
        // after the key came on, since the sample leaves the device 30 ms later.
        startAt = std::max(startAt, keyedAtNs_ + leadInMs_ * kNsPerMs - leastSoundDelayNs);
        return true;
    }
    startWaiting_ = true;
    // A start during KeyingOn joins the request already made and revokes a release noted for it.
    releaseWhenOn_ = false;
    if (state_ == State::Off) {
        setState(State::KeyingOn);
        line_.requestKey(true);
    } else if (state_ == State::Releasing) {
        // The release must be answered first; keyAnswered then asks for the key again.
        keyAfterRelease_ = true;
    }
    return false;
}

void TransmitterKey::cancelStart() {
    if (!startWaiting_) return;
    startWaiting_ = false;
    keyAfterRelease_ = false;
    // Nothing sounded: no tail to wait out.
    releaseNow();
}

void TransmitterKey::releaseAfter(EdgeNs lastSoundNs) {
    if (state_ == State::On) {
        // A last sample 50 ms ahead and a tail of 100 ms arm the timer for 150 ms.
        armAfter(tailTimer_, lastSoundNs + tailMs_ * kNsPerMs - clock_.nowNs());
    } else if (state_ == State::KeyingOn && !startWaiting_) {
        // Noted only when no start waits, or the end of an earlier transmission would take the key
        // from the next one.
        releaseWhenOn_ = true;
    }
}

void TransmitterKey::releaseNow() {
    startWaiting_ = false;
    keyAfterRelease_ = false;
    tailTimer_->setEnabled(false);
    if (state_ == State::On) requestOff();
    else if (state_ == State::KeyingOn) releaseWhenOn_ = true;
}

void TransmitterKey::requestOff() {
    tailTimer_->setEnabled(false);
    timeoutTimer_->setEnabled(false);
    setState(State::Releasing);
    line_.requestKey(false);
}

void TransmitterKey::keyAnswered(bool on, bool ok, EdgeNs atNs, const QString& error) {
    if (on) {
        if (state_ != State::KeyingOn) return;
        if (!ok) {
            setState(State::Off);
            startWaiting_ = false;
            fail(error);
            return;
        }
        failureReported_ = false;
        keyedAtNs_ = atNs;
        setState(State::On);
        if (timeoutS_ > 0) armAfter(timeoutTimer_, static_cast<EdgeNs>(timeoutS_) * 1000 * kNsPerMs);
        // The exchange stands first so that the flag is cleared in either case. A key that nobody
        // waits for any more goes straight off again.
        if (std::exchange(releaseWhenOn_, false) || !startWaiting_) {
            requestOff();
            return;
        }
        startWaiting_ = false;
        emit readyToStart();
        return;
    }
    if (state_ != State::Releasing) return;
    // A failed release counts as off too, so that a later start can ask for the key again.
    setState(State::Off);
    if (!ok) fail(error);
    if (std::exchange(keyAfterRelease_, false) && startWaiting_) {
        setState(State::KeyingOn);
        line_.requestKey(true);
    }
}

void TransmitterKey::lost(const QString& error) {
    if (state_ != State::On) return;
    fail(error);
    // The port may come back in time to hear the release; if not, the release fails quietly. (The
    // session may have released already, stopping the tone for the failure.)
    if (state_ == State::On) requestOff();
}

void TransmitterKey::fail(const QString& error) {
    // Stays set until a key-on succeeds, so repeated failed attempts give one message.
    if (std::exchange(failureReported_, true)) return;
    emit failed(QStringLiteral("Transmitter keying failed (%1): %2").arg(line_.methodText(), error));
}

void TransmitterKey::setState(State state) {
    // The key stays on until the port has taken the release.
    const auto isKeyed = [](State s) { return s == State::On || s == State::Releasing; };
    const bool was = isKeyed(state_);
    // Stored before the signal, so that its receivers already see the new state. On to Releasing
    // emits nothing, as both count as keyed.
    state_ = state;
    if (was != isKeyed(state)) emit keyedChanged(isKeyed(state));
}
