#pragma once
// The outputs the RtAudio stream can play to (ALSA's devices, or JACK's when ALSA has none), and the choice
// handed to the stream.
#include "audio/device/SoundCards.h"

class SoundStream;

class AlsaSoundCards final : public SoundCards {
public:
    explicit AlsaSoundCards(SoundStream& stream) : stream_(stream) {}
    QList<SoundCard> outputs() override;
    void use(const QString& name) override;

private:
    SoundStream& stream_;
};
