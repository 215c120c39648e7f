/*
 * Lists the stream's possible outputs afresh on each call, in the order received, and hands a
 * chosen name back to the stream as UTF-8.
 */
#include "audio/device/AlsaSoundCards.h"

#include "audio/device/SoundStream.h"
#include "audio/device/StreamOutputs.h"

// ALSA and JACK give the names in UTF-8.
QList<SoundCard> AlsaSoundCards::outputs() {
    QList<SoundCard> cards;
    for (const StreamOutput& output : streamOutputs())
        cards.append(SoundCard{QString::fromStdString(output.name), output.isDefault});
    return cards;
}

void AlsaSoundCards::use(const QString& name) {
    stream_.setOutputName(name.toStdString());
}
