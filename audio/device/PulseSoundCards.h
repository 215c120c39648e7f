#pragma once
// The PulseAudio sinks as the window lists them, from the stream's list (kept up to date by the server's
// events, so asking costs nothing), and the choice of one handed to the stream.
#include "audio/device/SoundCards.h"

class PulseStream;

class PulseSoundCards final : public SoundCards {
public:
    explicit PulseSoundCards(PulseStream& stream) : stream_(stream) {}
    // Each sink under its unique shown name (see PulseSinkList.h), the default first; empty while the
    // stream is not connected to a server.
    QList<SoundCard> outputs() override;
    // A shown name or a sink's own name; empty for the default sink.
    void use(const QString& name) override;

private:
    PulseStream& stream_;
};
