// DTMF from the keyboard, the recorder and the sequence player.
#include "app/MainWindow.h"
#include "app/SpinEdit.h"
#include "app/UserMessages.h"
#include "tones/SequenceChoice.h"
#include "timer/PrecisionTimer.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

const QString kMsgToneLengthZero = QStringLiteral("Tone length must not be zero when playing a DTMF sequence!");
const QString kMsgNothingToPlay = QStringLiteral("Nothing to play!");
const QString kMsgToneRunning = QStringLiteral("A tone is running. Do you want to stop this tone ?");

void MainWindow::recorderKeyTyped(QChar& key) {
    const QChar typed = key;
    key = QChar(); // never inserted
    if (output.playing) return; // keys typed during a tone are dropped, not queued
    const int keyIndex = dtmfKeyIndexOf(typed.unicode());
    if (keyIndex != 0) playDtmfKey(keyIndex);
}

bool MainWindow::readyForNextKey() const {
    return !output.playing && output.deviceIdle && !spacingTimer->enabled() && !toneLengthTimer->enabled();
}

void MainWindow::playSequence() {
    // A negative length (typed, not yet brought into range) would also play a continuous tone and
    // leave the player waiting for its end: refuse it like 0.
    if (toneLengthEdit->value() <= 0) {
        messages.warning(kMsgToneLengthZero);
        return;
    }
    SequenceInputs in;
    in.panelVisible = !presetPanel->isHidden();
    in.selectedPreset = selectedPreset;
    if (selectedPreset >= 1 && selectedPreset <= kPresetCount) in.presetText = presetEdits[selectedPreset]->text();
    in.recorderText = recorderEdit->text();

    QString text;
    switch (chooseSequenceSource(in)) {
    case SequenceSource::NothingToPlay:
        messages.warning(kMsgNothingToPlay);
        return;
    case SequenceSource::Preset:
        text = in.presetText;
        break;
    case SequenceSource::Recorder:
        if (output.playing) {
            if (!messages.confirm(kMsgToneRunning)) return;
            output.stopTone();
            toneLengthTimer->setEnabled(false);
            spacingTimer->setEnabled(false);
        }
        text = recorderEdit->text(); // read now: the question may have let it change
        break;
    }
    if (text.isEmpty()) {
        messages.warning(kMsgNothingToPlay);
        return;
    }

    sequenceLeft = text;
    // The keys go into the recorder, which takes the focus once, before the Sequence button hides; the
    // keys that follow leave it where the user moves it.
    recorderEdit->setFocus();
    playSequenceButton->hide();
    playSequenceButton->setEnabled(false);
    stopSequenceButton->show();
    stopSequenceButton->setEnabled(true);
    toneLengthEdit->setEnabled(false);
    spacingEdit->setEnabled(false);
    startButton->setEnabled(false);
    recorderEdit->setText(QString());

    // Every key, the first included, waits until no tone plays, the device is closed and neither
    // timer runs, so a sequence started during a tone or a spacing does not lose its first key.
    while (!sequenceLeft.isEmpty() && !closing()) {
        if (readyForNextKey()) {
            sequenceKey = sequenceLeft.at(0);
            sequenceLeft.remove(0, 1);
            QChar key = sequenceKey;
            recorderKeyTyped(key);
            continue;
        }
        waitForEvents();
    }
    sequenceLeft.clear();

    stopSequenceButton->hide();
    stopSequenceButton->setEnabled(false);
    playSequenceButton->show();
    playSequenceButton->setEnabled(true);
    toneLengthEdit->setEnabled(true);
    spacingEdit->setEnabled(true);
    startButton->setEnabled(true);
}

void MainWindow::stopSequence() {
    if (!sequenceLeft.isEmpty()) sequenceLeft.clear();
}

void MainWindow::stopSequencePressed(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
    stopSequence();
}

void MainWindow::stopSequenceReleased(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
    stopSequence();
}

void MainWindow::clearRecorder() { recorderEdit->setText(QString()); }
