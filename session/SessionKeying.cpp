// The transmitter's key around the session's playbacks.
#include "session/ToneSession.h"

#include "ptt/KeyingLine.h"
#include "session/TransmitterKey.h"
#include "session/UserMessages.h"

#include <algorithm>

void ToneSession::createTransmitterKey(KeyingLine* line, TimerService& timers) {
    if (!line) return;
    transmitterKey_ = new TransmitterKey(*line, timers, this);
    connect(transmitterKey_, &TransmitterKey::readyToStart, this, &ToneSession::keyReady);
    connect(transmitterKey_, &TransmitterKey::keyedChanged, this, &ToneSession::transmitterKeyedChanged);
    connect(transmitterKey_, &TransmitterKey::failed, this, [this](const QString& text) {
        stopTransmission(text + QStringLiteral(". The tone was stopped."));
    });
    // A port that cannot be opened (rigctld not running, the device unplugged) is said once per method.
    connect(line, &KeyingLine::portFailed, this, [this, line](const QString& error) {
        messages_.warning(QStringLiteral("Transmitter keying failed (%1): %2").arg(line->methodText(), error));
    });
    connect(transmitterKey_, &TransmitterKey::timedOut, this, [this] {
        stopTransmission(QStringLiteral("Transmission time-out: the transmitter was keyed for longer than %1 s. "
                                        "The tone was stopped and the key released.")
                             .arg(transmitterKey_->timeoutS()));
    });
}

void ToneSession::keyReady() {
    if (waiting_ != Waiting::Key) return;
    if (closing_) {
        dropWaiting();
        transmitterKey_->releaseNow();
        updateOnAir();
        return;
    }
    proceed(); // the key is on: the playback starts, a lead-in after it
}

void ToneSession::stopTransmission(const QString& message) {
    // Everything that would go on transmitting ends here: the sequence, a start waiting for the key, the
    // tone. The key goes at once, then the message.
    queuedSequence_.reset();
    endEverything();
    activeIsSequence_ = false;
    transmitterKey_->releaseNow();
    messages_.warning(message);
}

void ToneSession::setKeyingMethod(const PttMethod& method) {
    if (!transmitterKey_ || transmitterKey_->line().method() == method) return;
    if (onAir_ || activeId_ != 0) {
        queuedSequence_.reset();
        endEverything();
        activeIsSequence_ = false;
    }
    transmitterKey_->releaseNow();
    transmitterKey_->line().setMethod(method);
    emit keyingMethodChanged();
}

void ToneSession::setKeyTiming(int leadInMs, int tailMs, int timeoutS) {
    if (!transmitterKey_) return;
    transmitterKey_->setLeadInMs(std::clamp(leadInMs, 0, TransmitterKey::kMaxLeadInMs));
    transmitterKey_->setTailMs(std::clamp(tailMs, 0, TransmitterKey::kMaxTailMs));
    transmitterKey_->setTimeoutS(std::clamp(timeoutS, 0, TransmitterKey::kMaxTimeoutS));
}
