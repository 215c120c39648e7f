// Output levels, channel switches, the level check that restarts a playing tone, the sound card clock
// correction and the soft edges.
#include "session/ToneSession.h"

#include "audio/SoftEdges.h"
#include "audio/device/AudioOutputDevice.h"
#include "timer/TimerService.h"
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
    SignalGenerator& g = output_.generator;
    g.leftAmplitude = leftOn_ ? static_cast<double>(levelToAmplitude(leftLevel_)) : 0.0;
    g.rightAmplitude = rightOn_ ? static_cast<double>(levelToAmplitude(rightLevel_)) : 0.0;
    // Re-arming an armed check must not restart its countdown: the check runs one second after the
    // first change, however many follow.
    if (!levelApplyTimer_->isActive()) levelApplyTimer_->start();
    emit levelsChanged();
}

void ToneSession::applyLevels() {
    levelApplyTimer_->stop();
    SignalGenerator& g = output_.generator;
    bool changed = false;
    if (g.leftTableAmplitude != g.leftAmplitude) {
        g.leftTableValid = false;
        g.leftSecondTableValid = false;
        changed = true;
    }
    if (g.rightTableAmplitude != g.rightAmplitude) {
        g.rightTableValid = false;
        g.rightSecondTableValid = false;
        changed = true;
    }
    if (changed) restartIfPlaying();
}

void ToneSession::restartIfPlaying() {
    if (!output_.playing) return;
    // A call is not sent again from its first tone: the new level is for the next transmission.
    if (!output_.generator.callTones.empty()) return;
    // The stop serves events while it waits for the close: the tone length may elapse there, or Stop
    // be pressed. Either ends the tone for good, so it opens again only if no stop came meanwhile.
    // The length timer is left as it runs: a timed tone still ends when it was due to. The tone stays
    // on the air through the close and the reopen.
    restartPending_ = true;
    stopOutput(clock_.nowNs());
    if (std::exchange(restartPending_, false)) output_.startTone(clock_.nowNs());
    updateOnAir();
}

void ToneSession::setSoftEdges(int ms) {
    softEdgeMs_ = ms >= kMinSoftEdgeMs && ms <= kMaxSoftEdgeMs ? ms : 0;
    output_.generator.riseFrames = softEdgeFrames(softEdgeMs_);
    device_.setFadeOutFrames(softEdgeFrames(softEdgeMs_));
}

void ToneSession::setCorrection(int perMille) {
    correctionPerMille_ = perMille;
    output_.generator.correctionFactor = 1.0L + static_cast<long double>(perMille) / 1000.0L;
}
