// The tone buttons and the Start/Stop toggle.
#include "app/MainWindow.h"
#include "app/SpinEdit.h"
#include "tones/FreeToneSyntax.h"
#include "timer/PrecisionTimer.h"

#include <QCheckBox>
#include <QLineEdit>

void MainWindow::playFreeTone() {
    dtmfKey = 0;
    toneType = 0;
    toggle();
}

void MainWindow::playBurst() {
    dtmfKey = 0;
    toneType = kToneBurst;
    toggle();
}

void MainWindow::playDtmfKey(int keyIndex) {
    dtmfKey = keyIndex;
    toggle();
}

void MainWindow::playCtcss(int n) {
    dtmfKey = 0;
    toneType = n;
    toggle();
}

void MainWindow::toggle() {
    if (spacingTimer->enabled()) return; // a spacing runs: no click counts
    if (toneType == 0 && freeToneEdit->text().isEmpty()) return;
    if (!leftChannelCheck->isChecked() && !rightChannelCheck->isChecked()) return;
    // A tone that a level change's restart is about to open again counts as playing: this click stops it.
    if (output.playing || restartPending_) {
        restartPending_ = false;
        output.stopTone();
        toneLengthTimer->setEnabled(false);
        return;
    }
    output.startTone();
    const int length = toneLengthEdit->value();
    if (length > 0) {
        toneLengthTimer->setInterval(length);
        toneLengthTimer->setEnabled(true);
    }
}

void MainWindow::freeToneTextChanged() {
    const QString text = freeToneEdit->text();
    if (text.isEmpty()) return;
    if (!parseFreeTone(text)) freeToneEdit->setText(QStringLiteral("1000"));
}
