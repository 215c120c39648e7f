// The tone length and the spacing after a timed tone.
#include "app/MainWindow.h"
#include "app/SpinEdit.h"
#include "timer/PrecisionTimer.h"

void MainWindow::toneLengthElapsed() {
    toggle();
    toneLengthTimer->setEnabled(false);
    const int spacing = spacingEdit->value();
    if (spacing != 0) {
        spacingTimer->setInterval(spacing);
        spacingTimer->setEnabled(true);
    }
}

void MainWindow::spacingElapsed() { spacingTimer->setEnabled(false); }
