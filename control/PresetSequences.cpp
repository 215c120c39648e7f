// The ten preset sequences and their panel.
#include "app/MainForm.h"
#include "control/SequenceChoice.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

// Which panel shows also steers the player: while this one is open, a selected preset that has
// text wins over the recorder.
void TForm1::MenuPresetDTMFClick() {
    GroupBoxDTMF->show();
    GroupBoxCTCSS->hide();
}

void TForm1::BitBtnCloseDTMFClick() {
    GroupBoxCTCSS->show();
    GroupBoxDTMF->hide();
}

void TForm1::BitBtnStartSequenceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
    if (button == Qt::RightButton) MenuPresetDTMFClick();
}

void TForm1::CheckBoxDTMFClick(int n) {
    if (PresetChecks[n]->isChecked()) {
        // SelectedPreset must change before the other boxes are cleared. Going from 3 to 5, it
        // already holds 5 when box 3 is unchecked, so a click handled for box 3 does not reset it
        // to 0.
        SelectedPreset = n;
        SelectPreset(n);
    } else if (SelectedPreset == n) {
        SelectedPreset = 0;
    }
}

// With n = 0 every box is cleared and the focus stays where it is.
void TForm1::SelectPreset(int n) {
    for (int i = 1; i <= kPresetCount; ++i)
        if (i != n && PresetChecks[i]->isChecked()) PresetChecks[i]->setChecked(false);
    if (n > 0) PresetEdits[n]->setFocus();
}

void TForm1::EditDTMFChange(int n) { FilterPreset(n); }

void TForm1::FilterPreset(int n) {
    if (n == 0) return;
    QLineEdit* edit = PresetEdits[n];
    const QString text = edit->text();
    if (text.isEmpty()) return;
    const QString keys = KeyCharactersOnly(text);
    if (keys != text) edit->setText(keys); // runs this filter once more, which finds nothing to remove
    edit->deselect();
    edit->setCursorPosition(static_cast<int>(keys.size()));
}
