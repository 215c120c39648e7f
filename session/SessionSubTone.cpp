// The sub-tone under a transmission, its squelch-tail turn-off, and transmissions handed over whole.
#include "session/ToneSession.h"

#include "session/TransmissionSteps.h"

#include <algorithm>
#include <utility>

void ToneSession::setSubTone(const SubToneChoice& choice) { subTone_ = choice; }

void ToneSession::setSubToneLevel(int db) {
    if (db >= kMinSubToneLevelDb && db <= kMaxSubToneLevelDb) subToneLevelDb_ = db;
}

void ToneSession::setTurnOff(bool on) { turnOff_ = on; }

void ToneSession::endTransmission(std::vector<PlaybackStep>& steps, bool squelchSignal, double squelchHz) const {
    const bool withSubTone = subTone_.any() && !squelchSignal;
    if (withSubTone) markSubTone(steps);
    // A tone that plays until stopped has no end to turn off after.
    const bool timed = std::none_of(steps.begin(), steps.end(),
                                    [](const PlaybackStep& step) { return step.frames == kUntilStopped; });
    if (turnOff_ && timed && (withSubTone || squelchSignal)) appendTurnOff(steps, withSubTone, squelchHz, kSampleRate);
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
