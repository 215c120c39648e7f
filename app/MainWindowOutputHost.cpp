// What the output engine asks of the window.
#include "app/MainWindow.h"

#include "app/UserMessages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

std::optional<ResolvedTone> MainWindow::resolveTone() {
    return resolveSelection(dtmfKey, toneType, freeToneEdit->text());
}

int MainWindow::selectedDtmfKey() const { return dtmfKey; }

// The key goes into the recorder; the focus stays where it is. The keypad buttons and the sequence player
// send it to the recorder themselves, so a key restarted at a new level or the next key of a sequence does
// not take it back from where the user moved it.
void MainWindow::recordKey(int keyIndex) {
    recorderEdit->setText(recorderEdit->text() + QChar::fromLatin1(kDtmfKeyChars[keyIndex]));
    recorderEdit->deselect();
    recorderEdit->setCursorPosition(static_cast<int>(recorderEdit->text().size()));
}

void MainWindow::playbackOpening() { freeToneEdit->setEnabled(false); }

void MainWindow::playbackOpened() {
    startButton->setText(QStringLiteral("&STOP"));
    ledOnImage->show();
    ledOffImage->hide();
}

void MainWindow::playbackClosed() {
    startButton->setText(QStringLiteral("&Start"));
    freeToneEdit->setEnabled(true);
    ledOffImage->show();
    ledOnImage->hide();
    for (QWidget* w : {static_cast<QWidget*>(leftLevelSlider), static_cast<QWidget*>(rightLevelSlider),
                       static_cast<QWidget*>(leftLevelLabel), static_cast<QWidget*>(rightLevelLabel),
                       static_cast<QWidget*>(leftChannelCheck), static_cast<QWidget*>(rightChannelCheck)})
        w->setEnabled(true);
}

void MainWindow::showWarning(const QString& text) { messages.warning(text); }

void MainWindow::showPlainMessage(const QString& text) { messages.plain(text); }

void MainWindow::waitForEvents() {
    // Sleeps until an event arrives, then serves what is pending: no spinning while waiting.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
