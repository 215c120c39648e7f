// Output level, channel switches and the sound card clock correction.
#include "app/MainWindow.h"
#include "app/SpinEdit.h"
#include "tones/LevelToAmplitude.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <utility>

void MainWindow::updateLevels() {
    SignalGenerator& g = output.generator;
    g.leftAmplitude = 0.0;
    g.rightAmplitude = 0.0;
    if (leftChannelCheck->isChecked()) {
        g.leftAmplitude = static_cast<double>(levelToAmplitude(leftLevelSlider->value()));
        leftLevelLabel->setText(QStringLiteral("-") + QString::number(leftLevelSlider->value()));
    } else {
        leftLevelLabel->setText(QStringLiteral("Off"));
    }
    if (rightChannelCheck->isChecked()) {
        g.rightAmplitude = static_cast<double>(levelToAmplitude(rightLevelSlider->value()));
        rightLevelLabel->setText(QStringLiteral("-") + QString::number(rightLevelSlider->value()));
    } else {
        rightLevelLabel->setText(QStringLiteral("Off"));
    }
    // Re-enabling an armed timer must not restart its countdown: the check runs one second after the
    // first change, however many follow.
    if (!levelApplyTimer->isActive()) levelApplyTimer->start();
}

void MainWindow::leftLevelChanged() {
    if (rightLevelSlider->value() != leftLevelSlider->value()) {
        rightLevelSlider->setValue(leftLevelSlider->value());
        rightLevelChanged();
    }
    updateLevels();
}

void MainWindow::rightLevelChanged() {
    if (leftLevelSlider->value() != rightLevelSlider->value()) {
        leftLevelSlider->setValue(rightLevelSlider->value());
        leftLevelChanged();
    }
    updateLevels();
}

void MainWindow::channelSwitched() { updateLevels(); }

void MainWindow::applyLevels() {
    levelApplyTimer->stop();
    SignalGenerator& g = output.generator;
    bool changed = false;
    if (g.leftTableAmplitude != g.leftAmplitude) {
        g.leftTableValid = false;
        g.leftSecondTableValid = false;
        changed = true;
    }
    if (g.rightTableAmplitude != g.rightAmplitude) {
        g.rightTableValid = false;
        g.rightSecondTableValid = false;
        changed = true;
    }
    if (changed) restartIfPlaying();
}

void MainWindow::restartIfPlaying() {
    if (!output.playing) return;
    // The stop serves events while it waits for the close: the tone length may elapse there, or Stop
    // be pressed. Either ends the tone for good, so it opens again only if no stop came meanwhile.
    // The length timer is left as it runs: a timed tone still ends when it was due to.
    restartPending_ = true;
    output.stopTone();
    if (!std::exchange(restartPending_, false)) return;
    output.startTone();
}

void MainWindow::correctionChanged() {
    output.generator.correctionFactor = 1.0L + static_cast<long double>(correctionEdit->value()) / 1000.0L;
}
