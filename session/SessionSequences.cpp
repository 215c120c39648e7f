// The keys last played, the ten presets and the sequence player.
#include "session/ToneSession.h"

#include "session/UserMessages.h"
#include "timer/PrecisionTimer.h"
#include "tones/SequenceChoice.h"

#include <utility>

namespace {
const QString kMsgToneLengthZero = QStringLiteral("Tone length must not be zero when playing a DTMF sequence!");
const QString kMsgNothingToPlay = QStringLiteral("Nothing to play!");
const QString kMsgToneRunning = QStringLiteral("A tone is running. Do you want to stop this tone ?");
} // namespace

void ToneSession::keyTyped(QChar typed) {
    if (output_.playing || awaitingKey_) return; // keys typed during a tone are dropped, not queued
    const int keyIndex = dtmfKeyIndexOf(typed.unicode());
    if (keyIndex != 0) playDtmfKey(keyIndex);
}

bool ToneSession::readyForNextKey() const {
    return !output_.playing && output_.deviceIdle && !awaitingKey_ && !spacingTimer_->enabled() &&
           !toneLengthTimer_->enabled();
}

void ToneSession::playSequence() {
    // A negative length (typed, not yet brought into range) would also play a continuous tone and
    // leave the player waiting for its end: refuse it like 0.
    if (toneLengthMs_ <= 0) {
        messages_.warning(kMsgToneLengthZero);
        return;
    }
    SequenceInputs in;
    in.panelVisible = presetsShown_;
    in.selectedPreset = selectedPreset_;
    if (selectedPreset_ >= 1 && selectedPreset_ <= kPresetCount) in.presetText = presetTexts_[selectedPreset_];
    in.recorderText = recordedKeys_;

    QString text;
    switch (chooseSequenceSource(in)) {
    case SequenceSource::NothingToPlay:
        messages_.warning(kMsgNothingToPlay);
        return;
    case SequenceSource::Preset:
        text = in.presetText;
        break;
    case SequenceSource::Recorder:
        if (output_.playing) {
            if (!messages_.confirm(kMsgToneRunning)) return;
            stopOutput(clock_.nowNs());
            toneLengthTimer_->setEnabled(false);
            spacingTimer_->setEnabled(false);
        }
        text = recordedKeys_; // read now: the question may have let it change
        break;
    }
    if (text.isEmpty()) {
        messages_.warning(kMsgNothingToPlay);
        return;
    }

    sequenceLeft_ = text;
    nextKeyDueNs_ = kEdgeNow; // the first key starts at once
    setSequenceRunning(true);
    clearRecordedKeys(); // the keys go into it again as they play

    // Every key, the first included, waits until no tone plays, the device is closed and neither
    // timer runs, so a sequence started during a tone or a spacing does not lose its first key.
    while (!sequenceLeft_.isEmpty() && !closing_) {
        if (readyForNextKey()) {
            const QChar key = sequenceLeft_.at(0);
            sequenceLeft_.remove(0, 1);
            // It starts the spacing after the last tone's end, wherever this turn of the loop came.
            pendingStartNs_ = std::exchange(nextKeyDueNs_, kEdgeNow);
            keyTyped(key);
            pendingStartNs_ = kEdgeNow; // not taken when the key did not play
            continue;
        }
        waitForEvents();
    }
    sequenceLeft_.clear();
    setSequenceRunning(false);
}

void ToneSession::stopSequence() { sequenceLeft_.clear(); }

void ToneSession::setSequenceRunning(bool running) {
    sequenceRunning_ = running;
    emit sequenceRunningChanged(running);
    updateOnAir();
}

// ---- Keys last played ---------------------------------------------------------------------------------

void ToneSession::setRecordedKeys(const QString& keys) {
    if (keys == recordedKeys_) return;
    recordedKeys_ = keys;
    emit recordedKeysChanged(recordedKeys_);
}

void ToneSession::clearRecordedKeys() { setRecordedKeys(QString()); }

// ---- Presets ----------------------------------------------------------------------------------------

void ToneSession::setPresetText(int n, const QString& text) {
    if (n < 1 || n > kPresetCount) return;
    const QString keys = keyCharactersOnly(text);
    presetTexts_[n] = keys;
    if (keys != text) emit presetTextChanged(n, keys);
}

void ToneSession::selectPreset(int n) {
    selectedPreset_ = n;
    emit presetSelected(n);
}

void ToneSession::deselectPreset(int n) {
    if (selectedPreset_ == n) selectedPreset_ = 0;
}

void ToneSession::setSelectedPreset(int n) { selectedPreset_ = n; }

void ToneSession::setPresetsShown(bool shown) { presetsShown_ = shown; }
