// The tone length and the spacing after a timed tone.
#include "app/MainForm.h"
#include "app/SpinEdit.h"
#include "timer/MMTimer.h"

void TForm1::MMTimerDureeTimer() {
    btnStartClick();
    MMTimerDuree->SetEnabled(false);
    const int spacing = SpinEditSpacing->value();
    if (spacing != 0) {
        MMTimerSpacing->SetInterval(spacing);
        MMTimerSpacing->SetEnabled(true);
    }
}

void TForm1::MMTimerSpacingTimer() { MMTimerSpacing->SetEnabled(false); }
