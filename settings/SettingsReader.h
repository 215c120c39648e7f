#pragma once
// Applies the lines of a settings file to the window.
#include <QString>
#include <QStringList>

// What the reader changes. The window implements each setter by changing its control, so that the
// control's own change or click handling runs (and, as with any control, nothing runs when the value
// is already the one given). The reader calls the setters in file order, once per applied line.
class SettingsTarget {
  public:
    virtual ~SettingsTarget() = default;

    // Outer window bounds (frame included), in screen pixels, unclamped.
    virtual void SetWindowLeft(int left) = 0;
    virtual void SetWindowTop(int top) = 0;
    virtual void SetWindowHeight(int height) = 0;
    virtual void SetWindowWidth(int width) = 0;

    virtual void SetFreeToneText(const QString& text) = 0; // edtF1's text, as read
    virtual void SetToneLength(int ms) = 0;                // SpinEditDuree, already limited to 0..2000
    virtual void SetSpacing(int ms) = 0;                   // SpinEditSpacing, already limited to 0..2000
    virtual void UntickLeft() = 0;                         // chkLeft := unticked
    virtual void UntickRight() = 0;                        // chkRight := unticked
    virtual void SetLeftLevel(int position) = 0;           // tkbLeftLevel, already limited to 0..26
    virtual void SetRightLevel(int position) = 0;          // tkbRightLevel, already limited to 0..26
    virtual void SetCorrection(int per_mille) = 0;         // SpinEditCorrection, already limited to -50..50

    // SelectedPreset := 0. No check box is touched.
    virtual void SetSelectedPresetNone() = 0;
    // n is 1..10. SelectedPreset := n first, then tick PresetChecks[n]; when it was not ticked, its
    // click handling selects it and unticks the others. (When it was ticked already, only SelectedPreset
    // changes.)
    virtual void TickPreset(int n) = 0;
    // n is 1..10. Text of PresetEdits[n] := text, as read; the edit's filter then runs.
    virtual void SetPresetText(int n, const QString& text) = 0;
};

// Walks the lines in order. A line's key is everything up to and including its first "=" (compared
// exactly: case-sensitive, no trimming); a line with no "=" or starting with "=" is skipped, as is an
// unknown key. Rules per key (numbers read by SettingsNumber):
//   POSL= POST= POSH= POSW=   window bounds; a bad number ignores the line
//   FTONE=                    free-tone text, unconverted
//   LTONE= LSPACING=          limited to 0..2000; bad: 500 and 0
//   LEFT= RIGHT=              only the exact value "0" unticks; anything else does nothing
//   LLEVEL= RLEVEL=           limited to 0..26; bad: 6
//   CORFAC=                   limited to -50..50; bad: 0
//   CBDTMF=                   bad, or outside 1..10: SetSelectedPresetNone; else TickPreset(number)
//   EDDTMF<n>=                n is the key between "EDDTMF" and the "=", read as a number; 1..10 sets
//                             that preset's text, anything else ignores the line
void ApplySettingsLines(const QStringList& lines, SettingsTarget& target);
