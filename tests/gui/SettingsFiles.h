#pragma once
// Real settings files in a temporary directory, and a window that works with them.
#include "FormFixture.h"
#include "app/SpinEdit.h"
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

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The window as start-up creates it for `dir`: whether the file exists is noted before the window
// exists. Shown and active, so the first activation has run.
inline std::unique_ptr<TForm1> OpenWindow(FakeServices& fakes, const QString& dir) {
    auto form = std::make_unique<TForm1>(fakes.services());
    form->SettingsDir = dir;
    form->IniExists = SettingsFileExists(dir);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

// Everything the settings file carries, as the controls show it, plus what their handlers derive.
inline QStringList WindowState(const TForm1& f) {
    const QRect frame = f.frameGeometry();
    QString ticked;
    for (int n = 1; n <= TForm1::kPresetCount; ++n)
        if (f.PresetChecks[n]->isChecked()) ticked += QString::number(n) + ' ';
    QStringList s{
        QStringLiteral("frame=%1,%2 %3x%4")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height()),
        "edtF1=" + f.edtF1->text(),
        "SpinEditDuree=" + f.SpinEditDuree->text(),
        "SpinEditSpacing=" + f.SpinEditSpacing->text(),
        QStringLiteral("chkLeft=%1").arg(f.chkLeft->isChecked()),
        QStringLiteral("chkRight=%1").arg(f.chkRight->isChecked()),
        QStringLiteral("tkbLeftLevel=%1").arg(f.tkbLeftLevel->value()),
        QStringLiteral("tkbRightLevel=%1").arg(f.tkbRightLevel->value()),
        "lblLeftLevel=" + f.lblLeftLevel->text(),
        "lblRightLevel=" + f.lblRightLevel->text(),
        "SpinEditCorrection=" + f.SpinEditCorrection->text(),
        QStringLiteral("CorrectionFactor=%1")
            .arg(static_cast<double>(f.engine.generator.CorrectionFactor), 0, 'g', 6),
        QStringLiteral("SelectedPreset=%1").arg(f.SelectedPreset),
        "ticked=" + ticked.trimmed(),
        f.GroupBoxCTCSS->isVisible() && !f.GroupBoxDTMF->isVisible() ? "shows=CTCSS" : "shows=presets",
    };
    for (int n = 1; n <= TForm1::kPresetCount; ++n)
        s << QStringLiteral("EditDTMF%1=").arg(n) + f.PresetEdits[n]->text();
    return s;
}
