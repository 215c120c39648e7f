// The tone buttons and the Start/Stop toggle.
#include "app/MainForm.h"
#include "app/SpinEdit.h"
#include "control/FreeToneSyntax.h"
#include "timer/MMTimer.h"

#include <QCheckBox>
#include <QLineEdit>

void TForm1::ButtonToneClick() {
    DtmfKeyIndex = 0;
    TypeTone = 0;
    btnStartClick();
}

void TForm1::ButtonTone1750Click() {
    DtmfKeyIndex = 0;
    TypeTone = kToneBurst;
    btnStartClick();
}

void TForm1::KeypadClick(int key_index) {
    DtmfKeyIndex = key_index;
    btnStartClick();
}

void TForm1::CtcssClick(int n) {
    DtmfKeyIndex = 0;
    TypeTone = n;
    btnStartClick();
}

void TForm1::btnStartClick() {
    if (MMTimerSpacing->Enabled()) return; // a spacing runs: no click counts
    if (TypeTone == 0 && edtF1->text().isEmpty()) return;
    if (!chkLeft->isChecked() && !chkRight->isChecked()) return;
    // A tone that a level change's restart is about to open again counts as playing: this click stops it.
    if (engine.sweep_running || restart_pending_) {
        restart_pending_ = false;
        engine.StopTone();
        MMTimerDuree->SetEnabled(false);
        return;
    }
    engine.StartTone();
    const int length = SpinEditDuree->value();
    if (length > 0) {
        MMTimerDuree->SetInterval(length);
        MMTimerDuree->SetEnabled(true);
    }
}

void TForm1::edtF1Change() {
    const QString text = edtF1->text();
    if (text.isEmpty()) return;
    if (!ParseFreeTone(text)) edtF1->setText(QStringLiteral("1000"));
}
