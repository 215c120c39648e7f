/*
 * Decides whether the player reads the selected preset or the recorder, and reduces text to DTMF
 * key characters.
 */
#include "control/SequenceChoice.h"

#include "control/ToneCatalogue.h"

SequenceSource ChooseSequenceSource(const SequenceInputs& in) {
    const bool preset_has_text = in.selected_preset > 0 && !in.preset_text.isEmpty();
    if (in.panel_visible && preset_has_text) return SequenceSource::Preset;
    if (in.recorder_text.isEmpty()) {
        if (in.selected_preset < 1) return SequenceSource::NothingToPlay;
        if (preset_has_text) return SequenceSource::Preset;
    }
    // An empty recorder also ends here when the selected preset has no text; the player then warns
    // about the empty text.
    return SequenceSource::Recorder;
}

QString KeyCharactersOnly(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (DtmfKeyIndexOf(c.unicode()) != 0) result += c;
    return result;
}
