// Output level, channel switches and the sound card clock correction.
#include "app/MainForm.h"
#include "app/SpinEdit.h"
#include "control/LevelToAmplitude.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <utility>

void TForm1::UpdateLevels() {
    SignalGenerator& g = engine.generator;
    g.left_amplitude = 0.0;
    g.right_amplitude = 0.0;
    if (chkLeft->isChecked()) {
        g.left_amplitude = static_cast<double>(LevelToAmplitude(tkbLeftLevel->value()));
        lblLeftLevel->setText(QStringLiteral("-") + QString::number(tkbLeftLevel->value()));
    } else {
        lblLeftLevel->setText(QStringLiteral("Off"));
    }
    if (chkRight->isChecked()) {
        g.right_amplitude = static_cast<double>(LevelToAmplitude(tkbRightLevel->value()));
        lblRightLevel->setText(QStringLiteral("-") + QString::number(tkbRightLevel->value()));
    } else {
        lblRightLevel->setText(QStringLiteral("Off"));
    }
    // Re-enabling an armed timer must not restart its countdown: the check runs one second after the
    // first change, however many follow.
    if (!Timer1->isActive()) Timer1->start();
}

void TForm1::tkbLeftLevelChange() {
    if (tkbRightLevel->value() != tkbLeftLevel->value()) {
        tkbRightLevel->setValue(tkbLeftLevel->value());
        tkbRightLevelChange();
    }
    UpdateLevels();
}

void TForm1::tkbRightLevelChange() {
    if (tkbLeftLevel->value() != tkbRightLevel->value()) {
        tkbLeftLevel->setValue(tkbRightLevel->value());
        tkbLeftLevelChange();
    }
    UpdateLevels();
}

void TForm1::chkLeftClick() { UpdateLevels(); }

void TForm1::Timer1Timer() {
    Timer1->stop();
    SignalGenerator& g = engine.generator;
    bool changed = false;
    if (g.present_left_amplitude != g.left_amplitude) {
        g.left_sine_table_valid = false;
        g.left_sine_table_valid_bis = false;
        changed = true;
    }
    if (g.present_right_amplitude != g.right_amplitude) {
        g.right_sine_table_valid = false;
        g.right_sine_table_valid_bis = false;
        changed = true;
    }
    if (changed) RestartIfRunning();
}

void TForm1::RestartIfRunning() {
    if (!engine.sweep_running) return;
    // The stop serves events while it waits for the close: the tone length may elapse there, or Stop
    // be pressed. Either ends the tone for good, so it opens again only if no stop came meanwhile.
    // The length timer is left as it runs: a timed tone still ends when it was due to.
    restart_pending_ = true;
    engine.StopTone();
    if (!std::exchange(restart_pending_, false)) return;
    engine.StartTone();
}

void TForm1::SpinEditCorrectionChange() {
    engine.generator.CorrectionFactor = 1.0L + static_cast<long double>(SpinEditCorrection->value()) / 1000.0L;
}
