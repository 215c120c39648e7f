// The keys last played, the ten presets and the sequence player.
#include "session/ToneSession.h"

#include "session/UserMessages.h"
#include "tones/ToneCatalogue.h"
#include "tones/SequenceChoice.h"

#include <utility>

namespace {
const QString kMsgToneLengthZero = QStringLiteral("Tone length must not be zero when playing a DTMF sequence!");
const QString kMsgNothingToPlay = QStringLiteral("Nothing to play!");
const QString kMsgToneRunning = QStringLiteral("A tone is running. Do you want to stop this tone ?");
} // namespace

void ToneSession::keyTyped(QChar typed) {
    // Keys typed during a tone (or while a start waits) are dropped, not queued.
    if (sounding_ || waiting_ != Waiting::Nothing || (activeId_ != 0 && !afterLastSignal_)) return;
    const int keyIndex = dtmfKeyIndexOf(typed.unicode());
    if (keyIndex != 0) playDtmfKey(keyIndex);
}

std::unique_ptr<Playback> ToneSession::buildSequencePlayback(const QString& keys) {
    // The keys and the spacings between them are one playback: one transmission, every gap exact.
    std::unique_ptr<Playback> playback = newPlayback(nextId_++, subTone_.any());
    for (QChar c : keys) {
        const int key = dtmfKeyIndexOf(c.unicode());
        if (key == 0) continue;
        const std::optional<ResolvedTone> tone = resolveSelection(key, singleTone_.toneType(), freeToneText_);
        if (!tone) continue;
        PlaybackStep step;
        step.frequency = tone->frequency;
        step.secondFrequency = tone->secondFrequency;
        step.dtmfKey = key;
        step.frames = framesOfMs(toneLengthMs_);
        playback->steps.push_back(step);
        if (spacingMs_ > 0) {
            PlaybackStep gap;
            gap.silence = true;
            gap.frames = framesOfMs(spacingMs_);
            playback->steps.push_back(gap);
        }
    }
    if (playback->steps.empty()) return nullptr;
    endTransmission(playback->steps, false, 0.0);
    return playback;
}

void ToneSession::playSequence() {
    // A negative length (typed, not yet brought into range) would also play a continuous tone: refuse it like 0.
    if (toneLengthMs_ <= 0) {
        messages_.warning(kMsgToneLengthZero);
        return;
    }
    if (sequenceRunning_ || closing_) return;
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
        if (activeId_ != 0 && !afterLastSignal_ && !stopAsked_) { // handed over: it plays, or is about to
            if (!messages_.confirm(kMsgToneRunning)) return;
            stopActive();
        }
        text = recordedKeys_; // read now: the question may have let it change
        break;
    }
    if (text.isEmpty()) {
        messages_.warning(kMsgNothingToPlay);
        return;
    }
    std::unique_ptr<Playback> playback = buildSequencePlayback(text);
    // The keys it sounds, one by one: a character that is no key plays nothing and is not waited for.
    sequenceLeft_.clear();
    if (playback)
        for (const PlaybackStep& step : playback->steps)
            if (step.dtmfKey != 0) sequenceLeft_ += QChar::fromLatin1(kDtmfKeyChars[step.dtmfKey]);
    setSequenceRunning(true);
    clearRecordedKeys(); // the keys go into it again as they sound
    if (!playback) {
        sequenceLeft_.clear();
        setSequenceRunning(false);
        return;
    }
    queuedSequence_ = std::move(playback);
    queuedSequenceKeys_ = text;
    // It starts once nothing is on the air any more (a tone, a stop under way, a spacing), so it loses no key.
    startNextSequence();
}

void ToneSession::startNextSequence() {
    if (!queuedSequence_ || activeId_ != 0 || waiting_ != Waiting::Nothing) return;
    if (closing_ || sequenceLeft_.isEmpty()) {
        queuedSequence_.reset();
        return;
    }
    activeIsSequence_ = true;
    startPlayback(std::move(queuedSequence_));
}

void ToneSession::stopSequence() {
    // The keys not yet sounding are dropped; the one under way plays to its length.
    if (queuedSequence_) {
        queuedSequence_.reset();
        sequenceLeft_.clear();
        if (sequenceRunning_) setSequenceRunning(false);
        updateOnAir();
        return;
    }
    if (!activeIsSequence_) return;
    sequenceLeft_.clear();
    if (waiting_ != Waiting::Nothing) {
        dropWaiting();
        activeIsSequence_ = false;
    } else if (activeId_ != 0) {
        engine_.endAfterStep(activeId_);
        stream_.wake();
        cutShort_ = true;
    }
    if (sequenceRunning_) setSequenceRunning(false);
    updateOnAir();
}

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
