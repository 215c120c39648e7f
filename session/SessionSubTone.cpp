// The sub-tone under a transmission, its squelch-tail turn-off, and transmissions handed over whole.
#include "session/ToneSession.h"

#include "session/TransmissionSteps.h"

#include <algorithm>
#include <utility>

void ToneSession::setSubTone(const SubToneSetting& setting) {
    if (setting == subTone_) return;
    subTone_ = setting;
    emit subToneChanged();
}

void ToneSession::setSubToneLevel(int db) {
    if (db < kMinSubToneLevelDb || db > kMaxSubToneLevelDb || db == subToneLevelDb_) return;
    subToneLevelDb_ = db;
    emit subToneChanged();
}

void ToneSession::setTurnOff(bool on) {
    if (on == turnOff_) return;
    turnOff_ = on;
    emit subToneChanged();
}

void ToneSession::endTransmission(std::vector<PlaybackStep>& steps, bool squelchSignal, double squelchHz) const {
    const bool withSubTone = subTone_.any() && !squelchSignal;
    // A tone that plays until stopped has no end to turn off after, nor to identify after: a Stop ends it
    // (identifyAfterStop).
    const bool timed = std::none_of(steps.begin(), steps.end(),
                                    [](const PlaybackStep& step) { return step.frames == kUntilStopped; });
    const std::vector<PlaybackStep> identification =
        timed && identificationDue() ? identificationSteps() : std::vector<PlaybackStep>{};
    // The identification goes under the sub-tone and before its turn-off; a squelch tone that is itself the
    // signal is turned off first, as it ends.
    if (!squelchSignal) appendIdentification(steps, identification, cwWpm_, kSampleRate);
    if (withSubTone) markSubTone(steps);
    if (turnOff_ && timed && (withSubTone || squelchSignal)) appendTurnOff(steps, withSubTone, squelchHz, kSampleRate);
    if (squelchSignal) appendIdentification(steps, identification, cwWpm_, kSampleRate);
}

void ToneSession::playTransmission(std::vector<PlaybackStep> steps) {
    if (onAir_ || closing_ || steps.empty()) return;
    const bool withSubTone =
        std::any_of(steps.begin(), steps.end(), [](const PlaybackStep& step) { return step.underSubTone; });
    std::unique_ptr<Playback> playback = newPlayback(nextId_++, withSubTone);
    playback->steps = std::move(steps);
    dtmfKey_ = 0;
    startPlayback(std::move(playback));
}
