// The session's life, the tone choice, the Start/Stop toggle, the tone length and the spacing, and what
// the output engine asks of its owner.
#include "session/ToneSession.h"

#include "session/TransmitterKey.h"
#include "session/UserMessages.h"
#include "timer/PrecisionTimer.h"
#include "tones/DcsCodes.h"
#include "tones/FreeToneSyntax.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace {
constexpr EdgeNs kNsPerMs = 1'000'000;
} // namespace

ToneSession::ToneSession(const SessionServices& services, QObject* parent)
    : QObject(parent), messages_(services.messages), clock_(services.timers), device_(services.device),
      output_(services.device, *this) {
    createTimers(services.timers);
    createTransmitterKey(services.keying, services.timers);
    output_.allocateAudio();
    updateLevels();
}

ToneSession::~ToneSession() { output_.releaseAudio(); }

void ToneSession::createTimers(TimerService& timers) {
    toneLengthTimer_ = new PrecisionTimer(this, timers);
    toneLengthTimer_->setObjectName(QStringLiteral("MMTimerDuree"));
    toneLengthTimer_->setMode(kTimerOneShot);
    toneLengthTimer_->setInterval(10);
    toneLengthTimer_->setOnTimer([this](PrecisionTimer*) { toneLengthElapsed(); });
    spacingTimer_ = new PrecisionTimer(this, timers);
    spacingTimer_->setObjectName(QStringLiteral("MMTimerSpacing"));
    spacingTimer_->setMode(kTimerOneShot);
    spacingTimer_->setInterval(100);
    spacingTimer_->setOnTimer([this](PrecisionTimer*) { spacingElapsed(); });
    levelApplyTimer_ = new QTimer(this);
    levelApplyTimer_->setObjectName(QStringLiteral("Timer1"));
    levelApplyTimer_->setInterval(1000);
    connect(levelApplyTimer_, &QTimer::timeout, this, [this] { applyLevels(); });
}

void ToneSession::shutdown() {
    // A running sequence ends here: the keys not yet played are dropped and the timers stopped, so
    // nothing plays on after the program was asked to end. The timers go first, so none of them can
    // ask for a tone while the device closes.
    closing_ = true;
    sequenceLeft_.clear();
    toneLengthTimer_->setEnabled(false);
    spacingTimer_->setEnabled(false);
    levelApplyTimer_->stop();
    restartPending_ = false; // a level change's restart waiting for its close opens nothing afterwards
    awaitingKey_ = false;
    stopOutput(clock_.nowNs());
    // The shutdown may have come while a stop was already waiting for the device: wait for it too, so
    // the device is closed when this returns.
    while (!output_.deviceIdle) waitForEvents();
    output_.stopRequested = true;
    updateOnAir();
    if (transmitterKey_) transmitterKey_->releaseNow(); // no tail: the program is going
}

// ---- The tone choice and Start/Stop ---------------------------------------------------------------

void ToneSession::playFreeTone() {
    dtmfKey_ = 0;
    singleTone_ = ToneSelection::freeTone();
    toggle();
}

void ToneSession::playBurst() {
    dtmfKey_ = 0;
    singleTone_ = ToneSelection::burst();
    toggle();
}

void ToneSession::playCtcss(int n) {
    dtmfKey_ = 0;
    singleTone_ = ToneSelection::ctcss(n);
    toggle();
}

void ToneSession::playSelcall() {
    dtmfKey_ = 0;
    singleTone_ = ToneSelection::selcall();
    toggle();
}

bool ToneSession::setSelcallStandard(const QString& name) {
    const SelcallStandard* standard = selcallStandardNamed(name);
    if (!standard) return false;
    if (standard != selcallStandard_) {
        selcallStandard_ = standard;
        emit selcallChanged();
    }
    return true;
}

void ToneSession::setSelcallDigits(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9' && digits.size() < kSelcallMaxDigits) digits += c;
    if (digits == selcallDigits_) return;
    selcallDigits_ = digits;
    emit selcallChanged();
}

void ToneSession::playDcs(int code, bool inverted) {
    setDcsCode(code, inverted);
    dtmfKey_ = 0;
    singleTone_ = ToneSelection::dcs(code, inverted);
    toggle();
}

void ToneSession::setDcsCode(int code, bool inverted) {
    if (!isDcsCode(code) || (code == dcsCode_ && inverted == dcsInverted_)) return;
    dcsCode_ = code;
    dcsInverted_ = inverted;
    emit dcsChanged();
}

void ToneSession::playDtmfKey(int key) {
    dtmfKey_ = key;
    toggle();
}

void ToneSession::toggle() {
    // A timed edge asked for by the length or the player; what runs inside this call's waits is untimed.
    const EdgeNs stopAt = std::exchange(pendingStopNs_, kEdgeNow);
    const EdgeNs startAt = std::exchange(pendingStartNs_, kEdgeNow);
    if (spacingTimer_->enabled()) return; // a spacing runs: no click counts
    if (singleTone_.kind == ToneSelection::Kind::FreeTone && freeToneText_.isEmpty()) return;
    if (singleTone_.kind == ToneSelection::Kind::Selcall && !dtmfKey_ && selcallDigits_.isEmpty()) return;
    if (!leftOn_ && !rightOn_) return;
    // A tone that a level change's restart is about to open again counts as playing: this click stops it.
    if (output_.playing || restartPending_) {
        restartPending_ = false;
        stopOutput(stopAt == kEdgeNow ? clock_.nowNs() : stopAt);
        toneLengthTimer_->setEnabled(false);
        return;
    }
    // So does a tone waiting for the transmitter's key: it never sounds.
    if (awaitingKey_) {
        awaitingKey_ = false;
        transmitterKey_->cancelStart();
        updateOnAir();
        return;
    }
    startPlayback(startAt == kEdgeNow ? clock_.nowNs() : startAt);
}

void ToneSession::armAt(PrecisionTimer* timer, EdgeNs dueNs) {
    const EdgeNs leftNs = dueNs - clock_.nowNs();
    const EdgeNs leftMs = std::max<EdgeNs>(1, (leftNs + kNsPerMs - 1) / kNsPerMs);
    timer->setInterval(static_cast<int>(std::min<EdgeNs>(leftMs, std::numeric_limits<int>::max())));
    timer->setEnabled(true);
}

void ToneSession::setFreeToneText(const QString& text) {
    if (text == freeToneText_) return;
    freeToneText_ = text;
    if (!text.isEmpty() && !parseFreeTone(text)) freeToneText_ = kDefaultFreeToneText;
    emit freeToneTextChanged(freeToneText_);
}

// ---- Tone length and spacing ------------------------------------------------------------------------

void ToneSession::setToneLength(int ms) { toneLengthMs_ = ms; }

void ToneSession::setSpacing(int ms) { spacingMs_ = ms; }

void ToneSession::toneLengthElapsed() {
    // The tone ends where it was due, however late this runs; the next key of a sequence starts the
    // spacing after that.
    const EdgeNs endNs = lengthDueNs_;
    pendingStopNs_ = endNs;
    toggle();
    pendingStopNs_ = kEdgeNow;
    toneLengthTimer_->setEnabled(false);
    nextKeyDueNs_ = endNs + spacingMs_ * kNsPerMs;
    if (spacingMs_ != 0) armAt(spacingTimer_, nextKeyDueNs_);
}

void ToneSession::spacingElapsed() { spacingTimer_->setEnabled(false); }

// ---- What the output engine asks of its owner ---------------------------------------------------------

std::optional<ResolvedTone> ToneSession::resolveTone() {
    if (!dtmfKey_ && singleTone_.kind == ToneSelection::Kind::Selcall) {
        ResolvedTone call;
        call.callTones = selcallTones(*selcallStandard_, selcallDigits_);
        if (call.callTones.empty()) return std::nullopt;
        call.frequency = call.callTones.front().frequency;
        return call;
    }
    if (!dtmfKey_ && singleTone_.kind == ToneSelection::Kind::Dcs) {
        ResolvedTone tone;
        tone.dcsCodeword = dcsCodeword(singleTone_.index, singleTone_.inverted);
        if (!tone.dcsCodeword) return std::nullopt; // not a standard code: nothing plays
        return tone;
    }
    return resolveSelection(dtmfKey_, singleTone_.toneType(), freeToneText_);
}

void ToneSession::recordKey(int keyIndex) {
    recordedKeys_ += QChar::fromLatin1(kDtmfKeyChars[keyIndex]);
    emit recordedKeysChanged(recordedKeys_);
}

void ToneSession::playbackOpening() {
    toneOpen_ = true;
    lastStopNs_ = kEdgeNow;
    emit playbackStarting();
    updateOnAir();
}

void ToneSession::playbackOpened() { emit playingChanged(true); }

void ToneSession::playbackClosed() {
    toneOpen_ = false;
    if (lastStopNs_ == kEdgeNow) {
        // The device ended the tone (it was lost), not a stop: its length would start it again when it
        // elapsed, and a sequence would meet the lost device key after key.
        toneLengthTimer_->setEnabled(false);
        sequenceLeft_.clear();
        // Nothing more will sound: the key goes at once, not a tail later.
        if (transmitterKey_) transmitterKey_->releaseNow();
    }
    emit playingChanged(false);
    updateOnAir();
}

void ToneSession::showWarning(const QString& text) { messages_.warning(text); }

void ToneSession::showPlainMessage(const QString& text) { messages_.plain(text); }

void ToneSession::waitForEvents() {
    // Sleeps until an event arrives, then serves what is pending: no spinning while waiting.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ToneSession::updateOnAir() {
    const bool onAir = toneOpen_ || sequenceRunning_ || restartPending_ || awaitingKey_;
    if (onAir == onAir_) return;
    onAir_ = onAir;
    if (!onAir && transmitterKey_) {
        // The last sample leaves the device at most a sound delay after its stop (counted from now when
        // the device stopped by itself).
        const EdgeNs stoppedAt = lastStopNs_ == kEdgeNow ? clock_.nowNs() : lastStopNs_;
        transmitterKey_->releaseAfter(stoppedAt + device_.soundDelay().most);
    }
    emit onAirChanged(onAir);
}
