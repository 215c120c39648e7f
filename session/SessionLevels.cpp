// Output levels, channel switches, the level check that restarts a playing tone, the sound card clock
// correction and the soft edges.
#include "session/ToneSession.h"

#include "audio/SoftEdges.h"
#include "session/TransmissionSteps.h"
#include "tones/LevelToAmplitude.h"

#include <QTimer>

#include <algorithm>
#include <utility>

void ToneSession::setLeftLevel(int position) {
    leftLevel_ = std::clamp(position, 0, kMaxLevel);
    rightLevel_ = leftLevel_; // the two levels move together
    updateLevels();
}

void ToneSession::setRightLevel(int position) {
    rightLevel_ = std::clamp(position, 0, kMaxLevel);
    leftLevel_ = rightLevel_;
    updateLevels();
}

void ToneSession::setChannels(bool leftOn, bool rightOn) {
    leftOn_ = leftOn;
    rightOn_ = rightOn;
    updateLevels();
}

void ToneSession::updateLevels() {
    // Re-arming an armed check must not restart its countdown: the check runs one second after the
    // first change, however many follow.
    if (!levelApplyTimer_->isActive()) levelApplyTimer_->start();
    emit levelsChanged();
}

PlaybackLevels ToneSession::currentLevels(bool withSubTone) const {
    PlaybackLevels levels;
    levels.leftAmplitude = leftOn_ ? static_cast<double>(levelToAmplitude(leftLevel_)) : 0.0;
    levels.rightAmplitude = rightOn_ ? static_cast<double>(levelToAmplitude(rightLevel_)) : 0.0;
    if (withSubTone && subTone_.any()) {
        const SubToneMix left = subToneMix(levels.leftAmplitude, subToneLevelDb_);
        const SubToneMix right = subToneMix(levels.rightAmplitude, subToneLevelDb_);
        levels.leftAmplitude = left.signalAmplitude;
        levels.rightAmplitude = right.signalAmplitude;
        levels.subTone = subToneChoiceOf(subTone_);
        levels.subToneLeftAmplitude = left.subToneAmplitude;
        levels.subToneRightAmplitude = right.subToneAmplitude;
    }
    levels.correctionFactor = 1.0L + static_cast<long double>(correctionPerMille_) / 1000.0L;
    levels.riseFrames = softEdgeFrames(softEdgeMs_);
    levels.fallFrames = softEdgeFrames(softEdgeMs_);
    return levels;
}

void ToneSession::applyLevels() {
    levelApplyTimer_->stop();
    restartIfPlaying();
}

void ToneSession::restartIfPlaying() {
    // The tone sounding begins anew at the new level and still ends where it was due; what follows in
    // its playback (a sequence's next keys, also when it comes between two of them) takes the new level
    // too. A call is not sent again from its first tone: the new level is for the next transmission.
    if (activeId_ == 0 || stopAsked_ || afterLastSignal_) return;
    const bool withSubTone = activeLevels_.subTone.any();
    const PlaybackLevels levels = currentLevels(withSubTone);
    if (levels.leftAmplitude == activeLevels_.leftAmplitude && levels.rightAmplitude == activeLevels_.rightAmplitude)
        return;
    activeLevels_ = levels;
    for (const PlaybackStep& step : activeSteps_)
        if (!step.call.empty()) return;
    std::unique_ptr<Playback> playback = newPlayback(activeId_, withSubTone);
    playback->steps = activeSteps_;
    playback->leadInFrames = activeLeadIn_;
    engine_.replace(std::move(playback));
    stream_.wake();
}

void ToneSession::setSoftEdges(int ms) { softEdgeMs_ = ms >= kMinSoftEdgeMs && ms <= kMaxSoftEdgeMs ? ms : 0; }

void ToneSession::setCorrection(int perMille) {
    // Heard from the next block on, also in the tone under way: no restart.
    correctionPerMille_ = perMille;
    engine_.setCorrection(perMille);
    if (activeId_ != 0) stream_.wake(); // a tone rendered ahead is rendered again with it
}
