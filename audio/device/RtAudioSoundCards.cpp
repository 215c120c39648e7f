#include "audio/device/RtAudioSoundCards.h"

#include "audio/device/RtAudioDevices.h"
#include "audio/device/RtAudioOutput.h"

// RtAudio gives the names in UTF-8, as the sound systems do.
QList<SoundCard> RtAudioSoundCards::outputs() {
    QList<SoundCard> cards;
    for (const OutputDeviceName& output : listOutputs())
        cards.append(SoundCard{QString::fromStdString(output.name), output.isDefault});
    return cards;
}

void RtAudioSoundCards::use(const QString& name) { device_.setOutputName(name.toStdString()); }
