// The transmitter's key around the session's playbacks.
#include "session/ToneSession.h"

#include "ptt/KeyingLine.h"
#include "session/TransmitterKey.h"
#include "session/UserMessages.h"
#include "timer/PrecisionTimer.h"

#include <algorithm>

namespace {
constexpr EdgeNs kNsPerMs = 1'000'000;
} // namespace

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

void ToneSession::startPlayback(EdgeNs startAt) {
    if (transmitterKey_ && transmitterKey_->keys() && !transmitterKey_->readyFor(startAt, device_.soundDelay().least)) {
        // keyReady starts it once the key is on; it counts as playing meanwhile.
        awaitingKey_ = true;
        updateOnAir();
        return;
    }
    output_.startTone(startAt);
    if (!output_.playing) {
        // The device refused (and said why): a sequence does not go on to meet the same refusal key
        // after key, and no tone length runs to start it again.
        if (output_.deviceIdle && !output_.stopping() && !closing_) {
            sequenceLeft_.clear();
            if (transmitterKey_) transmitterKey_->releaseNow(); // nothing sounded: no tail
        }
        return;
    }
    if (const std::int64_t callFrames = SignalGenerator::callLengthFrames(output_.generator.callTones)) {
        // A call ends with its last tone, whatever the tone length: its stop lands on the frame after it.
        lengthDueNs_ = startAt + (callFrames * 1'000'000'000 + kSampleRate - 1) / kSampleRate;
        armAt(toneLengthTimer_, lengthDueNs_);
    } else if (toneLengthMs_ > 0) {
        lengthDueNs_ = startAt + toneLengthMs_ * kNsPerMs;
        armAt(toneLengthTimer_, lengthDueNs_);
    }
}

void ToneSession::keyReady() {
    if (!awaitingKey_) return;
    awaitingKey_ = false;
    if (closing_) {
        transmitterKey_->releaseNow();
        updateOnAir();
        return;
    }
    startPlayback(clock_.nowNs()); // the key moves it to the lead-in's end
    updateOnAir();
}

void ToneSession::stopOutput(EdgeNs stopAt) {
    lastStopNs_ = stopAt;
    output_.stopTone(stopAt);
}

void ToneSession::stopTransmission(const QString& message) {
    // Everything that would go on transmitting ends here: the sequence, the timers, a start waiting
    // for the key, a level change's restart, the tone. The key goes at once, then the message.
    sequenceLeft_.clear();
    toneLengthTimer_->setEnabled(false);
    spacingTimer_->setEnabled(false);
    restartPending_ = false;
    awaitingKey_ = false;
    transmitterKey_->releaseNow();
    if (output_.playing) stopOutput(clock_.nowNs());
    updateOnAir();
    messages_.warning(message);
}

void ToneSession::setKeyingMethod(const PttMethod& method) {
    if (!transmitterKey_ || transmitterKey_->line().method() == method) return;
    if (onAir_) {
        sequenceLeft_.clear();
        toneLengthTimer_->setEnabled(false);
        spacingTimer_->setEnabled(false);
        restartPending_ = false;
        awaitingKey_ = false;
        if (output_.playing) stopOutput(clock_.nowNs());
        updateOnAir();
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
