#pragma once
// The outputs RtAudio lists, and the choice handed to the real device.
#include "audio/device/SoundCards.h"

class RtAudioOutput;

class RtAudioSoundCards final : public SoundCards {
public:
    explicit RtAudioSoundCards(RtAudioOutput& device) : device_(device) {}
    QList<SoundCard> outputs() override;
    void use(const QString& name) override;

private:
    RtAudioOutput& device_;
};
