/*
 * Picks the text to play and filters text down to DTMF keys. With the panel visible a preset with
 * text wins; otherwise the recorder's text comes first.
 */
#include "tones/SequenceChoice.h"

#include "tones/ToneCatalogue.h"

SequenceSource chooseSequenceSource(const SequenceInputs& in) {
    const bool presetHasText = in.selectedPreset > 0 && !in.presetText.isEmpty();
    if (in.panelVisible && presetHasText) return SequenceSource::Preset;
    if (in.recorderText.isEmpty()) {
        if (in.selectedPreset < 1) return SequenceSource::NothingToPlay;
        if (presetHasText) return SequenceSource::Preset;
    }
    // Also reached with both texts empty when a preset is selected.
    return SequenceSource::Recorder;
}

QString keyCharactersOnly(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (dtmfKeyIndexOf(c.unicode()) != 0) result += c;
    return result;
}
