#pragma once
// The lines of a settings file, from the window's state.
#include "settings/AppVersion.h"

#include <QString>
#include <QStringList>

#include <array>


// The window's state as the writer stores it. The window fills it from its controls.
struct SettingsSnapshot {
    int left = 0; // outer bounds, frame included, in screen pixels
    int top = 0;
    int height = 0;
    int width = 0;
    QString free_tone_text;  // edtF1's text, unchanged
    int tone_length = 0;     // SpinEditDuree's value: its text read as an integer, else its minimum
    int spacing = 0;         // SpinEditSpacing's value, the same way
    bool left_on = true;     // chkLeft
    bool right_on = true;    // chkRight
    int left_level = 6;      // tkbLeftLevel's position
    int right_level = 6;     // tkbRightLevel's position
    int correction = 0;      // SpinEditCorrection's value, the same way as the tone length
    int selected_preset = 0; // SelectedPreset; 0 for none
    std::array<QString, 11> preset_texts; // [1..10]: the texts of PresetEdits; [0] unused
};

// The header "[Pelmora V1.1.2 DX]", then POSL, POST, POSH, POSW, FTONE, LTONE, LSPACING, LEFT, RIGHT,
// LLEVEL, RLEVEL, CORFAC, then CBDTMF only when a preset is selected, then EDDTMF1..EDDTMF10 in order,
// each only when its text is not empty. Numbers in decimal.
QStringList SettingsLines(const SettingsSnapshot& settings);
