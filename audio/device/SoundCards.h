#pragma once
// The sound cards a user can send the tones to, and the choice of one, as the window sees them.
// RtAudioSoundCards is the real one; FakeSoundCards serves window tests.
#include <QList>
#include <QString>

struct SoundCard {
    QString name;           // as the sound system gives it (PulseAudio: the sink's description)
    bool isDefault = false; // the system's default output
};

class SoundCards {
public:
    virtual ~SoundCards() = default;
    // The outputs present now, the default first; asked of the sound system at every call.
    virtual QList<SoundCard> outputs() = 0;
    // From the next playback on, the tones go to the output of that name; empty: the default output.
    // A playback under way goes on where it is.
    virtual void use(const QString& name) = 0;
};
