#pragma once
// Which text the sequence player plays: a preset or the recorder.
#include <QString>

enum class SequenceSource {
    Preset,        // the selected preset's text
    Recorder,      // the recorder's text (after asking, if a tone plays)
    NothingToPlay, // no preset selected and the recorder empty
};

struct SequenceInputs {
    bool panelVisible = false;
    int selectedPreset = 0; // 0 none, 1..10
    QString presetText;     // the selected preset's text (empty when none is selected)
    QString recorderText;
};

SequenceSource chooseSequenceSource(const SequenceInputs& in);

// The text with every character that is no DTMF key character removed (compared by UTF-16 code unit).
QString keyCharactersOnly(const QString& text);
