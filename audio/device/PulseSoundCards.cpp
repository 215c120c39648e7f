/*
 * Hands the stream's sinks on in their order as QStrings, and passes a chosen name back without
 * checking that it is listed.
 */
#include "audio/device/PulseSoundCards.h"

#include "audio/device/PulseStream.h"

// PulseAudio gives its names in UTF-8.
QList<SoundCard> PulseSoundCards::outputs() {
    QList<SoundCard> cards;
    for (const PulseSink& sink : stream_.outputs())
        cards.append(SoundCard{QString::fromStdString(sink.shownName), sink.isDefault});
    return cards;
}

void PulseSoundCards::use(const QString& name) { stream_.setOutputName(name.toStdString()); }
