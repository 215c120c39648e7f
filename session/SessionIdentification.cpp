// CW identification: sent from its panel, or by itself at the end of a transmission when it is due, before the
// key is released.
#include "session/ToneSession.h"

#include "session/TransmissionSteps.h"
#include "timer/TimerService.h"

#include <utility>

void ToneSession::setCwText(const QString& text) {
    QString kept;
    for (QChar c : text) {
        const QChar upper = c.toUpper();
        if (kept.size() < kMaxCwTextLength && isMorseText(QStringView(&upper, 1))) kept += upper;
    }
    if (kept == cwText_) return;
    cwText_ = kept;
    emit cwChanged();
}

void ToneSession::setCwWpm(int wpm) {
    if (wpm < kMinCwWpm || wpm > kMaxCwWpm || wpm == cwWpm_) return;
    cwWpm_ = wpm;
    emit cwChanged();
}

void ToneSession::setCwPitch(int hz) {
    if (hz < kMinCwPitchHz || hz > kMaxCwPitchHz || hz == cwPitchHz_) return;
    cwPitchHz_ = hz;
    emit cwChanged();
}

void ToneSession::setCwAutoMinutes(int minutes) {
    if (minutes < 0 || minutes > kMaxCwAutoMinutes || minutes == cwAutoMinutes_) return;
    cwAutoMinutes_ = minutes;
    emit cwChanged();
}

bool ToneSession::identificationDue() const {
    if (cwAutoMinutes_ == 0 || !morseTextProblem(cwText_).isEmpty()) return false;
    if (!lastIdentificationNs_) return true;
    return clock_.nowNs() - *lastIdentificationNs_ >= EdgeNs{cwAutoMinutes_} * 60'000'000'000;
}

std::vector<PlaybackStep> ToneSession::identificationSteps() const {
    if (!morseTextProblem(cwText_).isEmpty()) return {};
    TransmissionTiming timing;
    timing.cwWpm = cwWpm_;
    timing.cwPitchHz = cwPitchHz_;
    std::vector<PlaybackStep> steps = cwSteps(cwText_, timing);
    for (PlaybackStep& step : steps) step.identification = true;
    return steps;
}

std::unique_ptr<Playback> ToneSession::buildIdentificationPlayback(bool afterSignal) {
    std::vector<PlaybackStep> steps;
    // After a signal, a word's gap first, so that a reader tells the identification from what went before.
    if (afterSignal) appendIdentification(steps, identificationSteps(), cwWpm_, kSampleRate);
    else steps = identificationSteps();
    if (steps.empty()) return nullptr;
    if (subTone_.any()) markSubTone(steps);
    if (turnOff_ && subTone_.any()) appendTurnOff(steps, true, 0.0, kSampleRate);
    std::unique_ptr<Playback> playback = newPlayback(nextId_++, subTone_.any());
    playback->steps = std::move(steps);
    return playback;
}

void ToneSession::playCw() {
    if (!leftOn_ && !rightOn_) return; // as Start: nothing would be heard
    if (stopInsteadOfStart() || closing_) return;
    std::unique_ptr<Playback> playback = buildIdentificationPlayback(false);
    if (!playback) return;
    dtmfKey_ = 0;
    setIdentifying(true);
    startPlayback(std::move(playback));
}

bool ToneSession::identifyAfterStop() {
    // An identification stopped by the user is not sent again; nor is one whose playback was an
    // identification alone (stopped before it sounded).
    const bool identificationAlone = !activeSteps_.empty() && activeSteps_.front().identification;
    if (identificationStarted_ || identificationAlone || closing_ || queuedSequence_ || !identificationDue())
        return false;
    std::unique_ptr<Playback> playback = buildIdentificationPlayback(true);
    if (!playback) return false;
    setIdentifying(true);
    startPlayback(std::move(playback));
    return true;
}

void ToneSession::identificationStepStarted(int step) {
    if (!activeSteps_[static_cast<std::size_t>(step)].identification) return;
    identificationStarted_ = true;
    setIdentifying(true);
}

void ToneSession::identificationStepEnded(int step) {
    if (step != identificationLastStep_) return;
    lastIdentificationNs_ = clock_.nowNs();
    setIdentifying(false);
}

void ToneSession::setIdentifying(bool identifying) {
    if (identifying == identifying_) return;
    identifying_ = identifying;
    emit identifyingChanged(identifying);
}
