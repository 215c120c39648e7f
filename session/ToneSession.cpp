// The session's life, the tone choice, the Start/Stop toggle, the playbacks handed to the sound engine and
// what the engine and the stream report back.
#include "session/ToneSession.h"

#include "session/TransmitterKey.h"
#include "session/UserMessages.h"
#include "timer/TimerService.h"
#include "tones/DcsCodes.h"
#include "tones/FreeToneSyntax.h"
#include "tones/ToneCatalogue.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
QString openErrorText(StreamError error, const QString& detail) {
    if (error == StreamError::BadFormat) return streamErrorText(error, detail);
    return QStringLiteral("Error on opening sound card\r") + streamErrorText(error, detail);
}
} // namespace

ToneSession::ToneSession(const SessionServices& services, QObject* parent)
    : QObject(parent), messages_(services.messages), clock_(services.timers), stream_(services.stream),
      engine_(services.stream.engine()) {
    levelApplyTimer_ = new QTimer(this);
    levelApplyTimer_->setObjectName(QStringLiteral("Timer1"));
    levelApplyTimer_->setInterval(1000);
    connect(levelApplyTimer_, &QTimer::timeout, this, [this] { applyLevels(); });
    levelTables_.allocate();
    createTransmitterKey(services.keying, services.timers);
    stream_.setListener(this);
    soundEvents_ = new QSocketNotifier(engine_.eventFd(), QSocketNotifier::Read, this);
    connect(soundEvents_, &QSocketNotifier::activated, this, [this] { deliverSoundEvents(); });
    updateLevels();
    engine_.setCorrection(correctionPerMille_);
    // The stream opens now, so the first press is heard at once; a sound system that is not there is
    // told at the first start, not here.
    stream_.open();
}

ToneSession::~ToneSession() { stream_.setListener(nullptr); }

void ToneSession::deliverSoundEvents() { engine_.deliver(*this); }

const RenderedSignalTap& ToneSession::renderedSignal() {
    engine_.refreshRenderedSignal();
    return engine_.renderedSignal();
}

void ToneSession::shutdown() {
    // Nothing plays on after the program was asked to end, and nothing waits for the sound system.
    closing_ = true;
    levelApplyTimer_->stop();
    queuedSequence_.reset();
    endEverything();
    if (transmitterKey_) transmitterKey_->releaseNow(); // no tail: the program is going
}

void ToneSession::endEverything() {
    sequenceLeft_.clear();
    if (sequenceRunning_) setSequenceRunning(false);
    dropWaiting();
    if (activeId_ != 0) {
        engine_.stop(activeId_);
        stream_.wake();
        activeId_ = 0;
        stopAsked_ = false;
        afterLastSignal_ = false;
        setSounding(false);
    }
    updateOnAir();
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

void ToneSession::setSelcallPreamble(int ms) {
    if (ms < 0 || ms > kMaxSelcallPreambleMs || ms == selcallPreambleMs_) return;
    selcallPreambleMs_ = ms;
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
    if (afterLastSignal_) return; // a spacing runs: no click counts
    if (singleTone_.kind == ToneSelection::Kind::FreeTone && freeToneText_.isEmpty()) return;
    if (singleTone_.kind == ToneSelection::Kind::Selcall && !dtmfKey_ && selcallDigits_.isEmpty()) return;
    if (!leftOn_ && !rightOn_) return;
    if (stopInsteadOfStart() || closing_) return;
    if (std::unique_ptr<Playback> playback = buildTonePlayback()) startPlayback(std::move(playback));
}

bool ToneSession::stopInsteadOfStart() {
    if (afterLastSignal_) return true; // a spacing runs: no click counts
    // A start while a stop is still under way is dropped: one playback at a time.
    if (stopAsked_) return true;
    if (activeId_ != 0) {
        stopActive();
        return true;
    }
    // A start waiting for the stream or the key counts as a playing tone: this click cancels it.
    if (waiting_ != Waiting::Nothing) {
        sequenceLeft_.clear();
        dropWaiting();
        if (std::exchange(activeIsSequence_, false) && sequenceRunning_) setSequenceRunning(false);
        updateOnAir();
        return true;
    }
    return false;
}

void ToneSession::setFreeToneText(const QString& text) {
    if (text == freeToneText_) return;
    freeToneText_ = text;
    if (!text.isEmpty() && !parseFreeTone(text)) freeToneText_ = kDefaultFreeToneText;
    emit freeToneTextChanged(freeToneText_);
}

void ToneSession::setToneLength(int ms) { toneLengthMs_ = ms; }

void ToneSession::setSpacing(int ms) { spacingMs_ = ms; }

// ---- Building playbacks -------------------------------------------------------------------------------

std::optional<ResolvedTone> ToneSession::resolveTone() const {
    if (!dtmfKey_ && singleTone_.kind == ToneSelection::Kind::Selcall) {
        ResolvedTone call;
        call.callTones = selcallTones(*selcallStandard_, selcallDigits_, selcallPreambleMs_);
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

std::unique_ptr<Playback> ToneSession::newPlayback(std::uint32_t id, bool withSubTone) {
    const PlaybackLevels levels = currentLevels(withSubTone);
    if (levelTables_.leftAmplitude != levels.leftAmplitude || levelTables_.rightAmplitude != levels.rightAmplitude ||
        !levelTables_.leftTableValid) {
        levelTables_.leftAmplitude = levels.leftAmplitude;
        levelTables_.rightAmplitude = levels.rightAmplitude;
        levelTables_.leftTableValid = levelTables_.rightTableValid = false;
        levelTables_.leftSecondTableValid = levelTables_.rightSecondTableValid = false;
        levelTables_.ensureLeftTable();
        levelTables_.ensureRightTable();
        levelTables_.ensureLeftSecondTable();
        levelTables_.ensureRightSecondTable();
    }
    auto playback = std::make_unique<Playback>(id, levels, &levelTables_);
    if (!playback->complete()) messages_.plain(QStringLiteral("Memory error for sine tables"));
    return playback;
}

std::unique_ptr<Playback> ToneSession::buildTonePlayback() {
    const std::optional<ResolvedTone> tone = resolveTone();
    if (!tone) return nullptr;
    PlaybackStep step;
    step.frequency = tone->frequency;
    if (dtmfKey_ != 0) {
        step.secondFrequency = tone->secondFrequency;
        step.dtmfKey = dtmfKey_;
    }
    step.call = SignalGenerator::callOf(tone->callTones);
    step.dcsCodeword = tone->dcsCodeword;
    // A call ends with its last tone, whatever the tone length; a negative length (typed, not yet brought
    // into range) plays on as 0 does.
    if (!step.call.empty()) step.frames = SignalGenerator::callLengthFrames(step.call);
    else if (toneLengthMs_ > 0) step.frames = framesOfMs(toneLengthMs_);
    const bool squelchSignal = !dtmfKey_ && (singleTone_.kind == ToneSelection::Kind::Ctcss ||
                                             singleTone_.kind == ToneSelection::Kind::Dcs);
    std::vector<PlaybackStep> steps{std::move(step)};
    // The spacing follows a tone that ends by its length: no press counts during it.
    if (steps.front().frames != kUntilStopped && spacingMs_ > 0) {
        PlaybackStep gap;
        gap.silence = true;
        gap.frames = framesOfMs(spacingMs_);
        steps.push_back(gap);
    }
    endTransmission(steps, squelchSignal, singleTone_.kind == ToneSelection::Kind::Ctcss ? tone->frequency : 0.0);
    std::unique_ptr<Playback> playback = newPlayback(nextId_++, subTone_.any() && !squelchSignal);
    playback->steps = std::move(steps);
    return playback;
}

// ---- Handing over, stopping --------------------------------------------------------------------------

void ToneSession::startPlayback(std::unique_ptr<Playback> playback) {
    waitingPlayback_ = std::move(playback);
    proceed();
}

void ToneSession::proceed() {
    if (!waitingPlayback_) return;
    // The stream first: nothing is keyed before there is something to play on.
    if (!stream_.ready()) {
        waiting_ = Waiting::Stream;
        reportOpenFailure_ = true;
        updateOnAir();
        stream_.open();
        return;
    }
    const EdgeNs now = clock_.nowNs();
    EdgeNs startAt = now;
    if (transmitterKey_ && transmitterKey_->keys() && !transmitterKey_->readyFor(startAt, stream_.latencyNs())) {
        waiting_ = Waiting::Key; // keyReady goes on once the key is on
        updateOnAir();
        return;
    }
    waiting_ = Waiting::Nothing;
    std::unique_ptr<Playback> playback = std::move(waitingPlayback_);
    // The lead-in after the key: silence at the playback's head, counted in frames.
    playback->leadInFrames = std::max<EdgeNs>(0, (startAt - now) * kSampleRate / 1'000'000'000);
    activeId_ = playback->id();
    activeSteps_ = playback->steps;
    activeLeadIn_ = playback->leadInFrames;
    activeLevels_ = playback->levels();
    lastSignalStep_ = -1;
    identificationLastStep_ = -1;
    identificationStarted_ = false;
    cutShort_ = false;
    for (std::size_t i = 0; i < activeSteps_.size(); ++i) {
        if (!activeSteps_[i].silence) lastSignalStep_ = static_cast<int>(i);
        if (activeSteps_[i].identification) identificationLastStep_ = static_cast<int>(i);
    }
    stopAsked_ = false;
    afterLastSignal_ = false;
    engine_.play(std::move(playback));
    stream_.wake();
    emit playbackStarting();
    updateOnAir();
}

void ToneSession::stopActive() {
    if (activeId_ == 0 || stopAsked_) return;
    stopAsked_ = true;
    cutShort_ = true;
    engine_.stop(activeId_);
    stream_.wake();
}

void ToneSession::dropWaiting() {
    if (waiting_ == Waiting::Key && transmitterKey_) transmitterKey_->cancelStart();
    waiting_ = Waiting::Nothing;
    waitingPlayback_.reset();
}

// ---- What the engine reports ---------------------------------------------------------------------------

void ToneSession::stepStarted(std::uint32_t playback, int step, EdgeNs) {
    if (playback != activeId_ || step < 0 || step >= static_cast<int>(activeSteps_.size())) return;
    identificationStepStarted(step);
    const int key = activeSteps_[static_cast<std::size_t>(step)].dtmfKey;
    if (key != 0) {
        // The key is recorded when its tone starts.
        recordedKeys_ += QChar::fromLatin1(kDtmfKeyChars[key]);
        emit recordedKeysChanged(recordedKeys_);
        if (activeIsSequence_ && !sequenceLeft_.isEmpty()) {
            sequenceLeft_.remove(0, 1);
            if (sequenceLeft_.isEmpty()) setSequenceRunning(false); // the last key is under way
        }
    }
    setSounding(true);
}

void ToneSession::stepEnded(std::uint32_t playback, int step, EdgeNs soundsAtNs) {
    if (playback != activeId_) return;
    lastSoundNs_ = soundsAtNs;
    setSounding(false);
    identificationStepEnded(step);
    if (step == lastSignalStep_) {
        afterLastSignal_ = true; // only the spacing is left: off the air
        if (activeIsSequence_) {
            sequenceLeft_.clear();
            if (sequenceRunning_) setSequenceRunning(false);
        }
        updateOnAir();
    }
}

void ToneSession::playbackEnded(std::uint32_t playback, EdgeNs soundsAtNs) {
    if (playback != activeId_) return;
    if (!afterLastSignal_) lastSoundNs_ = soundsAtNs;
    const bool stopped = std::exchange(cutShort_, false);
    activeId_ = 0;
    stopAsked_ = false;
    afterLastSignal_ = false;
    setSounding(false);
    if (activeIsSequence_) {
        activeIsSequence_ = false;
        sequenceLeft_.clear();
        if (sequenceRunning_) setSequenceRunning(false);
    }
    // A transmission the user stopped is still identified when that is due: the key stays on for it.
    if (stopped && identifyAfterStop()) return;
    updateOnAir();
    emit transmissionEnded(soundsAtNs);
    startNextSequence();
}

void ToneSession::setSounding(bool sounding) {
    if (sounding == sounding_) return;
    sounding_ = sounding;
    emit playingChanged(sounding);
}

// ---- What the stream reports ---------------------------------------------------------------------------

void ToneSession::streamReady() {
    if (waiting_ == Waiting::Stream) proceed();
}

void ToneSession::streamFailed(StreamError error, const QString& detail) {
    if (waiting_ == Waiting::Stream) {
        // Nothing sounded and nothing was keyed.
        waiting_ = Waiting::Nothing;
        waitingPlayback_.reset();
        sequenceLeft_.clear();
        if (sequenceRunning_) setSequenceRunning(false);
        activeIsSequence_ = false;
        queuedSequence_.reset();
        updateOnAir();
        if (std::exchange(reportOpenFailure_, false)) messages_.warning(openErrorText(error, detail));
        return;
    }
    if (activeId_ == 0 && waiting_ == Waiting::Nothing) return; // nothing was playing: the next start reopens it
    // The stream went while playing: stop as a stop would, release the key at once, say why once.
    queuedSequence_.reset();
    endEverything();
    activeIsSequence_ = false;
    if (transmitterKey_) transmitterKey_->releaseNow();
    messages_.warning(QStringLiteral("Error on playing sound card\r") + streamErrorText(error, detail));
}

void ToneSession::updateOnAir() {
    const bool onAir =
        (activeId_ != 0 && !afterLastSignal_) || sequenceRunning_ || waiting_ != Waiting::Nothing;
    if (!onAir) setIdentifying(false);
    if (onAir == onAir_) return;
    onAir_ = onAir;
    if (!onAir && transmitterKey_) {
        // The key goes a tail after the last sample has left the sound card.
        transmitterKey_->releaseAfter(std::max(lastSoundNs_, clock_.nowNs()));
    }
    emit onAirChanged(onAir);
}
