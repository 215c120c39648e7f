#pragma once
// Applies the lines of a settings file to the window.
#include "ptt/PttMethod.h"
#include "tones/SelcallStandards.h"
#include "tones/SubToneSetting.h"

#include <QString>
#include <QStringList>

// What the reader changes. The window implements each setter by changing its control, so that the
// control's own change or click handling runs (and, as with any control, nothing runs when the value
// is already the one given). The reader calls the setters in file order, once per applied line.
class SettingsTarget {
  public:
    virtual ~SettingsTarget() = default;

    // Outer window bounds (frame included), in screen pixels, unclamped.
    virtual void setWindowLeft(int left) = 0;
    virtual void setWindowTop(int top) = 0;
    virtual void setWindowHeight(int height) = 0;
    virtual void setWindowWidth(int width) = 0;

    virtual void setFreeToneText(const QString& text) = 0; // freeToneEdit's text, as read
    virtual void setToneLength(int ms) = 0;                // toneLengthEdit, already limited to 0..2000
    virtual void setSpacing(int ms) = 0;                   // spacingEdit, already limited to 0..2000
    virtual void untickLeft() = 0;                         // leftChannelCheck := unticked
    virtual void untickRight() = 0;                        // rightChannelCheck := unticked
    virtual void setLeftLevel(int position) = 0;           // leftLevelSlider, already limited to 0..26
    virtual void setRightLevel(int position) = 0;          // rightLevelSlider, already limited to 0..26
    virtual void setCorrection(int perMille) = 0;         // correctionEdit, already limited to -50..50

    // selectedPreset := 0. No check box is touched.
    virtual void setSelectedPresetNone() = 0;
    // n is 1..10. selectedPreset := n first, then tick presetChecks[n]; when it was not ticked, its
    // click handling selects it and unticks the others. (When it was ticked already, only selectedPreset
    // changes.)
    virtual void tickPreset(int n) = 0;
    // n is 1..10. Text of presetEdits[n] := text, as read; the edit's filter then runs.
    virtual void setPresetText(int n, const QString& text) = 0;
    // The name of the sound card the tones play into, as read; empty for the default output.
    virtual void setOutputDevice(const QString& name) = 0;
    // How the transmitter is keyed, and its timing, each already checked: a bad line never reaches these.
    virtual void setKeyingMethod(const PttMethod& method) = 0;
    virtual void setKeyLeadIn(int ms) = 0;   // 0..2000
    virtual void setKeyTail(int ms) = 0;     // 0..2000
    virtual void setKeyTimeout(int s) = 0;   // 0..86400; 0: none
    virtual void setSelcallStandard(const SelcallStandard& standard) = 0;
    virtual void setSelcallCall(const QString& digits) = 0; // 0 to 16 digits 0-9
    virtual void setSoftEdges(int ms) = 0;                  // 0..10; 0: off
    virtual void setDcsCode(int code, bool inverted) = 0;   // a standard code (23 for 023)
    // The language of the window's texts: "en" or "fr"; a file without the line keeps the system's.
    virtual void setLanguage(const QString& language) { (void)language; }
    // The sub-tone under every transmission and the CW identification, each already checked.
    virtual void setSubTone(const SubToneSetting& setting) { (void)setting; } // none when !any()
    virtual void setSubToneLevel(int db) { (void)db; }                        // 0..30 dB below the signal
    virtual void setTurnOff(bool on) { (void)on; }                            // the squelch-tail turn-off
    virtual void setCwText(const QString& text) { (void)text; }               // only what CW sends, and spaces
    virtual void setCwWpm(int wpm) { (void)wpm; }                             // 5..50
    virtual void setCwPitch(int hz) { (void)hz; }                             // 300..3000
    virtual void setCwAuto(int minutes) { (void)minutes; }                    // 0..120; 0: off
};

// Walks the lines in order. A line's key is everything up to and including its first "=" (compared
// exactly: case-sensitive, no trimming); a line with no "=" or starting with "=" is skipped, as is an
// unknown key. Rules per key (numbers read by settingsNumber):
//   POSL= POST= POSH= POSW=   window bounds; a bad number ignores the line
//   FTONE=                    free-tone text, unconverted
//   LTONE= LSPACING=          limited to 0..2000; bad: 500 and 0
//   LEFT= RIGHT=              only the exact value "0" unticks; anything else does nothing
//   LLEVEL= RLEVEL=           limited to 0..26; bad: 6
//   CORFAC=                   limited to -50..50; bad: 0
//   CBDTMF=                   bad, or outside 1..10: setSelectedPresetNone; else tickPreset(number)
//   EDDTMF<n>=                n is the key between "EDDTMF" and the "=", read as a number; 1..10 sets
//                             that preset's text, anything else ignores the line
//   DEVICE=                   the sound card's name, unconverted (empty: the default output)
//   PTT=                      the keying method (ptt/PttMethod.h); one parsePttMethod refuses ignores the line
//   PTTLEAD= PTTTAIL=         lead-in and tail in ms, 0..2000; out of range or bad ignores the line
//   TXTIMEOUT=                the transmission time-out in s, 0..86400 (0: none); the same way
//   SELCALL= SELCALLCALL=     the five-tone standard by name, the call's digits; one refused ignores the line
//   SOFTEDGES=                ms, 0..10 (0: off); out of range or bad ignores the line
//   DCS=                      the DCS code offered ("023N"); one parseDcsCode refuses ignores the line
//   LANGUAGE=                 "en" or "fr"; anything else (the system's language) ignores the line
//   SUBTONE=                  empty (none), a CTCSS frequency ("88.5") or a DCS code ("023N"); the same way
//   SUBTONELEVEL=             dB below the signal, 0..30; TURNOFF= "0" or "1"; anything else ignores the line
//   CWTEXT=                   the identification; a character CW cannot send (a space can) ignores the line
//   CWWPM= CWPITCH= CWAUTO=   5..50 WPM, 300..3000 Hz, 0..120 minutes (0: off); the same way
// A file without the keying lines leaves the keying as it was (none, 200, 100, 180 at start-up).
void applySettingsLines(const QStringList& lines, SettingsTarget& target);
