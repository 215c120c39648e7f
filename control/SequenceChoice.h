#pragma once
// Which text the sequence player plays: a preset or the recorder.
#include <QString>

enum class SequenceSource {
    Preset,        // the selected preset's text
    Recorder,      // the recorder's text (after asking, if a tone plays)
    NothingToPlay, // no preset selected and the recorder empty
};

struct SequenceInputs {
    bool panel_visible = false;
    int selected_preset = 0; // 0 none, 1..10
    QString preset_text;     // the selected preset's text (empty when none is selected)
    QString recorder_text;
};

SequenceSource ChooseSequenceSource(const SequenceInputs& in);

// The text with every character that is no DTMF key character removed (compared by UTF-16 code unit).
QString KeyCharactersOnly(const QString& text);
