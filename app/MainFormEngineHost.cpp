// What the output engine asks of the window.
#include "app/MainForm.h"

#include "app/UserMessages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

std::optional<ResolvedTone> TForm1::ResolveTone() {
    return ResolveSelection(DtmfKeyIndex, TypeTone, edtF1->text());
}

int TForm1::SelectedDtmfKey() const { return DtmfKeyIndex; }

// The key goes into the recorder; the focus stays where it is. The keypad buttons and the sequence player
// send it to the recorder themselves, so a key restarted at a new level or the next key of a sequence does
// not take it back from where the user moved it.
void TForm1::RecordKey(int key_index) {
    EditDTMF->setText(EditDTMF->text() + QChar::fromLatin1(DtmfKeyChars[key_index]));
    EditDTMF->deselect();
    EditDTMF->setCursorPosition(static_cast<int>(EditDTMF->text().size()));
}

void TForm1::PlaybackOpening() { edtF1->setEnabled(false); }

void TForm1::PlaybackOpened() {
    btnStart->setText(QStringLiteral("&STOP"));
    ImageLEDON->show();
    ImageLedOFF->hide();
}

void TForm1::PlaybackClosed() {
    btnStart->setText(QStringLiteral("&Start"));
    edtF1->setEnabled(true);
    ImageLedOFF->show();
    ImageLEDON->hide();
    for (QWidget* w : {static_cast<QWidget*>(tkbLeftLevel), static_cast<QWidget*>(tkbRightLevel),
                       static_cast<QWidget*>(lblLeftLevel), static_cast<QWidget*>(lblRightLevel),
                       static_cast<QWidget*>(chkLeft), static_cast<QWidget*>(chkRight)})
        w->setEnabled(true);
}

void TForm1::ShowWarning(const QString& text) { messages.Warning(text); }

void TForm1::ShowPlainMessage(const QString& text) { messages.Plain(text); }

void TForm1::WaitForEvents() {
    // Sleeps until an event arrives, then serves what is pending: no spinning while waiting.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
