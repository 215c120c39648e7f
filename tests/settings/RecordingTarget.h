#pragma once
// Records each setter call of the settings reader as one line of text, in call order.
#include "settings/SettingsReader.h"

#include <QStringList>

class RecordingTarget : public SettingsTarget {
  public:
    QStringList calls;

    void SetWindowLeft(int v) override { Add("Left", v); }
    void SetWindowTop(int v) override { Add("Top", v); }
    void SetWindowHeight(int v) override { Add("Height", v); }
    void SetWindowWidth(int v) override { Add("Width", v); }
    void SetFreeToneText(const QString& t) override { calls << "FreeTone " + t; }
    void SetToneLength(int v) override { Add("ToneLength", v); }
    void SetSpacing(int v) override { Add("Spacing", v); }
    void UntickLeft() override { calls << "UntickLeft"; }
    void UntickRight() override { calls << "UntickRight"; }
    void SetLeftLevel(int v) override { Add("LeftLevel", v); }
    void SetRightLevel(int v) override { Add("RightLevel", v); }
    void SetCorrection(int v) override { Add("Correction", v); }
    void SetSelectedPresetNone() override { calls << "PresetNone"; }
    void TickPreset(int n) override { Add("TickPreset", n); }
    void SetPresetText(int n, const QString& t) override { calls << QString("Preset%1 %2").arg(n).arg(t); }

  private:
    void Add(const char* what, int v) { calls << QString("%1 %2").arg(what).arg(v); }
};
