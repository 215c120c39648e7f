// DTMF from the keyboard, the recorder and the sequence player.
#include "app/MainForm.h"
#include "app/SpinEdit.h"
#include "app/UserMessages.h"
#include "control/SequenceChoice.h"
#include "timer/MMTimer.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

const QString MsgToneLengthZero = QStringLiteral("Tone length must not be zero when playing a DTMF sequence!");
const QString MsgNothingToPlay = QStringLiteral("Nothing to play!");
const QString MsgToneRunning = QStringLiteral("A tone is running. Do you want to stop this tone ?");

void TForm1::EditDTMFKeyPress(QChar& key) {
    const QChar typed = key;
    key = QChar(); // never inserted
    if (engine.sweep_running) return; // keys typed during a tone are dropped, not queued
    const int key_index = DtmfKeyIndexOf(typed.unicode());
    if (key_index != 0) KeypadClick(key_index);
}

bool TForm1::ReadyForNextKey() const {
    return !engine.sweep_running && engine.closed && !MMTimerSpacing->Enabled() && !MMTimerDuree->Enabled();
}

void TForm1::MenuReplaylastDTMFClick() {
    // A negative length (typed, not yet brought into range) would also play a continuous tone and
    // leave the player waiting for its end: refuse it like 0.
    if (SpinEditDuree->value() <= 0) {
        messages.Warning(MsgToneLengthZero);
        return;
    }
    SequenceInputs in;
    in.panel_visible = !GroupBoxDTMF->isHidden();
    in.selected_preset = SelectedPreset;
    if (SelectedPreset >= 1 && SelectedPreset <= kPresetCount) in.preset_text = PresetEdits[SelectedPreset]->text();
    in.recorder_text = EditDTMF->text();

    QString text;
    switch (ChooseSequenceSource(in)) {
    case SequenceSource::NothingToPlay:
        messages.Warning(MsgNothingToPlay);
        return;
    case SequenceSource::Preset:
        text = in.preset_text;
        break;
    case SequenceSource::Recorder:
        if (engine.sweep_running) {
            if (!messages.Confirm(MsgToneRunning)) return;
            engine.StopTone();
            MMTimerDuree->SetEnabled(false);
            MMTimerSpacing->SetEnabled(false);
        }
        text = EditDTMF->text(); // read now: the question may have let it change
        break;
    }
    if (text.isEmpty()) {
        messages.Warning(MsgNothingToPlay);
        return;
    }

    SequenceText = text;
    // The keys go into the recorder, which takes the focus once, before the Sequence button hides; the
    // keys that follow leave it where the user moves it.
    EditDTMF->setFocus();
    BitBtnStartSequence->hide();
    BitBtnStartSequence->setEnabled(false);
    BitBtnStopSequence->show();
    BitBtnStopSequence->setEnabled(true);
    SpinEditDuree->setEnabled(false);
    SpinEditSpacing->setEnabled(false);
    btnStart->setEnabled(false);
    EditDTMF->setText(QString());

    // Every key, the first included, waits until no tone plays, the device is closed and neither
    // timer runs, so a sequence started during a tone or a spacing does not lose its first key.
    while (!SequenceText.isEmpty() && !Closing()) {
        if (ReadyForNextKey()) {
            SequenceKey = SequenceText.at(0);
            SequenceText.remove(0, 1);
            QChar key = SequenceKey;
            EditDTMFKeyPress(key);
            continue;
        }
        WaitForEvents();
    }
    SequenceText.clear();

    BitBtnStopSequence->hide();
    BitBtnStopSequence->setEnabled(false);
    BitBtnStartSequence->show();
    BitBtnStartSequence->setEnabled(true);
    SpinEditDuree->setEnabled(true);
    SpinEditSpacing->setEnabled(true);
    btnStart->setEnabled(true);
}

void TForm1::BitBtnStopSequenceClick() {
    if (!SequenceText.isEmpty()) SequenceText.clear();
}

void TForm1::BitBtnStopSequenceMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
    BitBtnStopSequenceClick();
}

void TForm1::BitBtnStopSequenceMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
    BitBtnStopSequenceClick();
}

void TForm1::MenuClearLastSequenceClick() { EditDTMF->setText(QString()); }
