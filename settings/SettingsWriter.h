#pragma once
// The lines of a settings file, from the window's state.
#include "ptt/PttMethod.h"
#include "settings/AppVersion.h"
#include "audio/SubToneMix.h"
#include "tones/MorseCode.h"
#include "tones/SubToneSetting.h"

#include <QString>
#include <QStringList>

#include <array>


// The window's state as the writer stores it. The window fills it from its controls.
struct SettingsSnapshot {
    int left = 0; // outer bounds, frame included, in screen pixels
    int top = 0;
    int height = 0;
    int width = 0;
    QString freeToneText;  // freeToneEdit's text, unchanged
    int toneLength = 0;     // toneLengthEdit's value: its text read as an integer, else its minimum
    int spacing = 0;         // spacingEdit's value, the same way
    bool leftOn = true;     // leftChannelCheck
    bool rightOn = true;    // rightChannelCheck
    int leftLevel = 6;      // leftLevelSlider's position
    int rightLevel = 6;     // rightLevelSlider's position
    int correction = 0;      // correctionEdit's value, the same way as the tone length
    int selectedPreset = 0; // selectedPreset; 0 for none
    std::array<QString, 11> presetTexts; // [1..10]: the texts of presetEdits; [0] unused
    QString outputDevice;                 // the chosen sound card's name; empty for the default output
    PttMethod keyingMethod;               // how the transmitter is keyed; none by default
    int keyLeadInMs = 200;                // the transmitter's key: lead-in, tail, time-out (0: none)
    int keyTailMs = 100;
    int keyTimeoutS = 180;
    QString selcallStandard = QStringLiteral("ZVEI1"); // the five-tone standard chosen, by name
    QString selcallCall = QStringLiteral("12345");     // the last call: 0 to 16 digits
    int softEdgeMs = 0;                                // soft tone edges; 0 off
    int dcsCode = 23;                                  // the DCS code offered (23 for 023) and its polarity
    bool dcsInverted = false;
    QString language; // "en" or "fr" when chosen in View > Language; empty: the system's
    SubToneSetting subTone;      // under every transmission; none by default
    int subToneLevelDb = kDefaultSubToneLevelDb;     // dB below the signal
    bool turnOff = false;        // the squelch-tail turn-off
    QString cwText;              // the CW identification; empty: none
    int cwWpm = kDefaultCwWpm;
    int cwPitchHz = kDefaultCwPitchHz;
    int cwAutoMinutes = kDefaultCwAutoMinutes;      // the automatic identification; 0 off
};

// The languages the LANGUAGE= line may name.
bool isSettingsLanguage(const QString& language);

// The header "[Pelmora V1.1.2 DX]", then POSL, POST, POSH, POSW, FTONE, LTONE, LSPACING, LEFT, RIGHT,
// LLEVEL, RLEVEL, CORFAC, then CBDTMF only when a preset is selected, then EDDTMF1..EDDTMF10 in order,
// each only when its text is not empty, then the keys every file ends with, each always written: DEVICE,
// PTT (the method's text, "none" when there is none), PTTLEAD, PTTTAIL, TXTIMEOUT, SELCALL (the standard's
// name), SELCALLCALL (the digits), SOFTEDGES (ms, 0 off), DCS (the code as "023N" or "754I"),
// then LANGUAGE ("en" or "fr") only when a language was chosen rather than the system's, then SUBTONE ("",
// "88.5" or "023N"), SUBTONELEVEL (dB), TURNOFF (0 or 1), CWTEXT, CWWPM, CWPITCH (Hz) and CWAUTO (minutes, 0 off).
// Numbers in decimal.
QStringList settingsLines(const SettingsSnapshot& settings);
