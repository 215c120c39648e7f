// The window's life: creation steps that belong to the audio code, the first activation that reads the
// settings, the one close path and destruction.
#include "app/MainForm.h"
#include "app/UserMessages.h"
#include "app/WindowBounds.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsWriter.h"
#include "timer/MMTimer.h"

#include "app/SpinEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>

void TForm1::AllocateAudio() { engine.AllocateAudio(); }

void TForm1::FormActivate() {
    if (SettingsApplied) return;
    SettingsApplied = true;
    if (IniExists) LoadSettings();
    GroupBoxDTMF->hide();
    GroupBoxCTCSS->show();
}

void TForm1::FormCloseQuery(bool& canClose) {
    canClose = true;
    // A running sequence ends here: the keys not yet played are dropped and the timers stopped, so
    // the program ends at once instead of playing on after its window has gone. The timers go first,
    // so none of them can ask for a tone while the device closes.
    closing_ = true;
    SequenceText.clear();
    MMTimerDuree->SetEnabled(false);
    MMTimerSpacing->SetEnabled(false);
    Timer1->stop();
    restart_pending_ = false; // a level change's restart waiting for its close opens nothing afterwards
    engine.StopTone();
    // The close may have come while a stop was already waiting for the device: wait for it too, so
    // the device is closed before the settings are written.
    while (!engine.closed) WaitForEvents();
    engine.shutoff = true;
}

void TForm1::FormClose() { SaveSettings(); }

void TForm1::FormDestroy() { engine.ReleaseAudio(); }

void TForm1::SessionEnding() {
    if (closing_) return; // the close path runs already and saves
    bool canClose = true;
    FormCloseQuery(canClose);
    SaveSettings();
    // The logout may still be cancelled by another program; then this one goes on as before, unless
    // the window was closed meanwhile.
    closing_ = close_started_;
}

void TForm1::LoadSettings() {
    QString error;
    const std::optional<LineList> file = LoadSettingsFile(SettingsDir, &error);
    if (!file) {
        settings_unread_ = true;
        messages.Error("Can't read " + SettingsFilePath(SettingsDir) + '\n' + error);
        return;
    }
    settings_encoding_ = file->encoding;
    ApplySettingsLines(file->lines, *this);
    KeepOnScreen();
}

void TForm1::SaveSettings() {
    // Closed before its first activation (a signal right after start): the file's settings are taken
    // over first, or the design values would overwrite them.
    if (!SettingsApplied) FormActivate();
    // The file could not be read: it may hold the user's presets, which the window does not show. It
    // stays as it is; the message at start-up has said why it was not read.
    if (settings_unread_) return;
    SettingsSnapshot s;
    const QRect frame = frameGeometry();
    s.left = frame.left();
    s.top = frame.top();
    s.height = frame.height();
    s.width = frame.width();
    s.free_tone_text = edtF1->text();
    s.tone_length = SpinEditDuree->value();
    s.spacing = SpinEditSpacing->value();
    s.left_on = chkLeft->isChecked();
    s.right_on = chkRight->isChecked();
    s.left_level = tkbLeftLevel->value();
    s.right_level = tkbRightLevel->value();
    s.correction = SpinEditCorrection->value();
    s.selected_preset = SelectedPreset;
    for (int n = 1; n <= kPresetCount; ++n) s.preset_texts[n] = PresetEdits[n]->text();
    // Once this copy has put its own file in place (a save at the session's end), a later save replaces it.
    bool installed = false;
    QString error;
    if (!SaveSettingsFile(SettingsDir, SettingsLines(s), settings_encoding_, IniExists || settings_installed_,
                          &installed, &error))
        messages.Error("Can't create " + SettingsFilePath(SettingsDir) +
                       (error.isEmpty() ? QString() : '\n' + error));
    settings_installed_ = settings_installed_ || installed;
}

void TForm1::KeepOnScreen() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect frame = frameGeometry();
    const QRect placed = KeepFrameOnScreen(frame, screens, primary ? primary->availableGeometry() : QRect());
    if (placed == frame) return;
    move(placed.topLeft());
    resize(placed.width() - (frame.width() - width()), placed.height() - (frame.height() - height()));
}

// ---- Settings applied through the controls --------------------------------------------------------
// The bounds in the file are outer bounds; move() places the frame, resize() sizes the inside.

void TForm1::SetWindowLeft(int left) { move(left, frameGeometry().top()); }

void TForm1::SetWindowTop(int top) { move(frameGeometry().left(), top); }

void TForm1::SetWindowHeight(int height) { resize(width(), height - (frameGeometry().height() - this->height())); }

void TForm1::SetWindowWidth(int width) { resize(width - (frameGeometry().width() - this->width()), height()); }

void TForm1::SetFreeToneText(const QString& text) { edtF1->setText(text); }

void TForm1::SetToneLength(int ms) { SpinEditDuree->setValue(ms); }

void TForm1::SetSpacing(int ms) { SpinEditSpacing->setValue(ms); }

void TForm1::UntickLeft() { chkLeft->setChecked(false); }

void TForm1::UntickRight() { chkRight->setChecked(false); }

void TForm1::SetLeftLevel(int position) { tkbLeftLevel->setValue(position); }

void TForm1::SetRightLevel(int position) { tkbRightLevel->setValue(position); }

void TForm1::SetCorrection(int per_mille) { SpinEditCorrection->setValue(per_mille); }

void TForm1::SetSelectedPresetNone() { SelectedPreset = 0; }

void TForm1::TickPreset(int n) {
    SelectedPreset = n;
    PresetChecks[n]->setChecked(true);
}

void TForm1::SetPresetText(int n, const QString& text) { PresetEdits[n]->setText(text); }
