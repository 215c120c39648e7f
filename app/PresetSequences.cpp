// The ten preset sequences and their panel.
#include "app/MainWindow.h"
#include "tones/SequenceChoice.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

void MainWindow::showPresets() {
    presetPanel->show();
    ctcssPanel->hide();
}

void MainWindow::hidePresets() {
    ctcssPanel->show();
    presetPanel->hide();
}

void MainWindow::playSequencePressed(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
    if (button == Qt::RightButton) showPresets();
}

// The new number is stored before selectPreset unticks the other boxes. With 3 selected and 5
// ticked, unticking 3 comes back here as presetTicked(3), finds selectedPreset already 5 and
// leaves it alone; in the other order it would reset the selection to 0.
void MainWindow::presetTicked(int n) {
    if (presetChecks[n]->isChecked()) {
        selectedPreset = n;
        selectPreset(n);
    } else if (selectedPreset == n) {
        selectedPreset = 0;
    }
}

// With n = 0 every ticked box is unticked and the focus stays where it is.
void MainWindow::selectPreset(int n) {
    for (int i = 1; i <= kPresetCount; ++i)
        if (i != n && presetChecks[i]->isChecked()) presetChecks[i]->setChecked(false);
    if (n > 0) presetEdits[n]->setFocus();
}

void MainWindow::presetEdited(int n) { filterPreset(n); }

void MainWindow::filterPreset(int n) {
    if (n == 0) return;
    QLineEdit* edit = presetEdits[n];
    const QString text = edit->text();
    // Stops here on an empty text, which leaves nothing to filter.
    if (text.isEmpty()) return;
    const QString keys = keyCharactersOnly(text);
    if (keys != text) edit->setText(keys); // runs this filter once more, which finds nothing to remove
    edit->deselect();
    edit->setCursorPosition(static_cast<int>(keys.size()));
}
