/*
 * The receiving end of applySettingsLines in the tests: its overrides turn a call into a word and
 * a value and append that to one shared list, so a test can compare a whole run of calls with an
 * expected QStringList. Integer setters go through add(), and text setters append the text
 * unchanged, so blanks and equals signs in it stay visible. Richer types are rendered through
 * their own text functions, such as pttMethodText, and an entry then shows the completed form of a
 * value rather than what stood in the line.
 */
#pragma once
// Records each setter call of the settings reader as one line of text, in call order.
#include "settings/SettingsReader.h"
#include "tones/DcsCodes.h"

#include <QStringList>

class RecordingTarget : public SettingsTarget {
  public:
    // Nothing here clears the list, so entries of one run would precede those of the next: use a
    // new target for each case.
    QStringList calls;

    void setWindowLeft(int v) override { add("Left", v); }
    void setWindowTop(int v) override { add("Top", v); }
    void setWindowHeight(int v) override { add("Height", v); }
    void setWindowWidth(int v) override { add("Width", v); }
    void setFreeToneText(const QString& t) override { calls << "FreeTone " + t; }
    void setToneLength(int v) override { add("ToneLength", v); }
    void setSpacing(int v) override { add("Spacing", v); }
    // Carries no value: a line such as LEFT=1 leaves no entry at all.
    void untickLeft() override { calls << "UntickLeft"; }
    void untickRight() override { calls << "UntickRight"; }
    void setLeftLevel(int v) override { add("LeftLevel", v); }
    void setRightLevel(int v) override { add("RightLevel", v); }
    void setCorrection(int v) override { add("Correction", v); }
    void setSelectedPresetNone() override { calls << "PresetNone"; }
    void tickPreset(int n) override { add("TickPreset", n); }
    // The number follows the word without a blank, as in "Preset10 *#0". It is filled in first, so
    // a percent sign in the text is not taken for a place marker.
    void setPresetText(int n, const QString& t) override { calls << QString("Preset%1 %2").arg(n).arg(t); }
    void setOutputDevice(const QString& name) override { calls << "Device " + name; }
    void setKeyingMethod(const PttMethod& method) override { calls << "Ptt " + pttMethodText(method); }
    void setKeyLeadIn(int v) override { add("LeadIn", v); }
    void setKeyTail(int v) override { add("Tail", v); }
    void setKeyTimeout(int v) override { add("Timeout", v); }
    void setSelcallStandard(const SelcallStandard& standard) override { calls << QString("Selcall ") + standard.name; }
    void setSelcallCall(const QString& digits) override { calls << "Call " + digits; }
    void setSoftEdges(int v) override { add("SoftEdges", v); }
    void setDcsCode(int code, bool inverted) override { calls << "Dcs " + dcsCodeText(code, inverted); }
    void setLanguage(const QString& language) override { calls << "Language " + language; }
    void setSubTone(const SubToneSetting& setting) override { calls << "SubTone " + subToneSettingText(setting); }
    void setSubToneLevel(int v) override { add("SubToneLevel", v); }
    void setTurnOff(bool on) override { add("TurnOff", on ? 1 : 0); }
    void setCwText(const QString& text) override { calls << "CwText " + text; }
    void setCwWpm(int v) override { add("CwWpm", v); }
    void setCwPitch(int v) override { add("CwPitch", v); }
    void setCwAuto(int v) override { add("CwAuto", v); }

  private:
    void add(const char* what, int v) { calls << QString("%1 %2").arg(what).arg(v); }
};
