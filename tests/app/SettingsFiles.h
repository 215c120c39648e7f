#pragma once
// Real settings files in a temporary directory, and a window that works with them.
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowControls.h"
#include "app/SpinEdit.h"
#include "ptt/KeyingLine.h"
#include "session/TransmitterKey.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What every file ends with while the keying is as a new copy has it.
inline const QString kDefaultKeyingLines = QStringLiteral("PTT=none\r\nPTTLEAD=200\r\nPTTTAIL=100\r\nTXTIMEOUT=180\r\n");
// The lines every file ends with, after LANGUAGE= when it is written: the sub-tone and the CW identification, as
// a new window has them.
inline const QString kDefaultSubToneAndCwLines = QStringLiteral(
    "SUBTONE=\r\nSUBTONELEVEL=12\r\nTURNOFF=0\r\nCWTEXT=\r\nCWWPM=20\r\nCWPITCH=800\r\nCWAUTO=10\r\n");
// The lines after the keying's: the five-tone call, the soft edges, the DCS code, the sub-tone and the CW
// identification, as a new window has them.
inline const QString kDefaultSignallingLines =
    QStringLiteral("SELCALL=ZVEI1\r\nSELCALLCALL=12345\r\nSOFTEDGES=0\r\nDCS=023N\r\n") + kDefaultSubToneAndCwLines;

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The window as start-up creates it for `dir`: whether the file exists is noted before the window
// exists. Shown and active, so the first activation has run.
inline std::unique_ptr<MainWindow> openWindow(FakeServices& fakes, const QString& dir) {
    auto form = std::make_unique<MainWindow>(fakes.services());
    form->settingsDir = dir;
    form->settingsFileExisted = settingsFileExists(dir);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

// Everything the settings file carries, as the controls show it, plus what their handlers derive.
inline QStringList windowState(const MainWindow& f) {
    const QRect frame = f.frameGeometry();
    QString ticked;
    for (int n = 1; n <= ToneSession::kPresetCount; ++n)
        if (controlsOf(f).presetChecks[n]->isChecked()) ticked += QString::number(n) + ' ';
    QStringList s{
        QStringLiteral("frame=%1,%2 %3x%4")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height()),
        "edtF1=" + controlsOf(f).freeToneEdit->text(),
        "SpinEditDuree=" + controlsOf(f).toneLengthEdit->text(),
        "SpinEditSpacing=" + controlsOf(f).spacingEdit->text(),
        QStringLiteral("chkLeft=%1").arg(controlsOf(f).leftChannelCheck->isChecked()),
        QStringLiteral("chkRight=%1").arg(controlsOf(f).rightChannelCheck->isChecked()),
        QStringLiteral("tkbLeftLevel=%1").arg(controlsOf(f).leftLevelSlider->value()),
        QStringLiteral("tkbRightLevel=%1").arg(controlsOf(f).rightLevelSlider->value()),
        "lblLeftLevel=" + controlsOf(f).leftLevelLabel->text(),
        "lblRightLevel=" + controlsOf(f).rightLevelLabel->text(),
        "SpinEditCorrection=" + controlsOf(f).correctionEdit->text(),
        QStringLiteral("correction=%1").arg(f.session().correction()),
        QStringLiteral("SelectedPreset=%1").arg(f.session().selectedPreset()),
        "ticked=" + ticked.trimmed(),
        controlsOf(f).ctcssPanel->isVisible() && !controlsOf(f).presetPanel->isVisible() ? "shows=CTCSS" : "shows=presets",
        "outputDevice=" + f.outputDevice(),
    };
    if (const TransmitterKey* key = f.session().transmitterKey())
        s << "PTT=" + key->line().methodText() << QStringLiteral("PTTLEAD=%1").arg(key->leadInMs())
          << QStringLiteral("PTTTAIL=%1").arg(key->tailMs()) << QStringLiteral("TXTIMEOUT=%1").arg(key->timeoutS());
    s << (controlsOf(f).txIndicator->isHidden() ? "TX hidden" : "TX shown");
    for (int n = 1; n <= ToneSession::kPresetCount; ++n)
        s << QStringLiteral("EditDTMF%1=").arg(n) + controlsOf(f).presetEdits[n]->text();
    return s;
}
