// The window and the tone session: every control connected to what the user wants of the session, and
// every change of the session shown in the controls. A value the session changes itself (a free-tone
// text it refused, the other level bar, a filtered preset, the keys played) comes back through the same
// control, whose handler then finds nothing more to do.
#include "app/MainWindow.h"

#include "app/SpinEdit.h"
#include "session/ToneSession.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QSlider>

void MainWindow::connectHandlers() {
    auto onClick = [this](QPushButton* button, auto handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(freeToneButton, &MainWindow::playFreeTone);
    onClick(burstButton, &MainWindow::playBurst);
    onClick(startButton, &MainWindow::toggle);
    onClick(exitButton, &MainWindow::exitClicked);
    onClick(closePresetsButton, &MainWindow::hidePresets);
    onClick(playSequenceButton, &MainWindow::playSequence);
    onClick(stopSequenceButton, &MainWindow::stopSequence);
    // A keypad button leaves the typing in the recorder, where the key is recorded.
    for (int k = 1; k <= 16; ++k)
        connect(keypadButtons[k], &QPushButton::clicked, this, [this, k] {
            recorderEdit->setFocus();
            playDtmfKey(k);
        });
    for (int n = 1; n <= 50; ++n) {
        auto* button = ctcssPanel->findChild<QPushButton*>(ctcssButtonName(n));
        connect(button, &QPushButton::clicked, this, [this, n] { playCtcss(n); });
    }
    for (int n = 1; n <= 10; ++n) {
        auto* check = presetPanel->findChild<QCheckBox*>(presetCheckName(n));
        connect(check, &QCheckBox::toggled, this, [this, n] { presetTicked(n); });
        auto* edit = presetPanel->findChild<QLineEdit*>(presetEditName(n));
        connect(edit, &QLineEdit::textChanged, this, [this, n] { presetEdited(n); });
    }

    // Changes made from code raise the handlers as the user's do.
    connect(freeToneEdit, &QLineEdit::textChanged, this, [this] { freeToneTextChanged(); });
    connect(leftLevelSlider, &QSlider::valueChanged, this, [this] { leftLevelChanged(); });
    connect(rightLevelSlider, &QSlider::valueChanged, this, [this] { rightLevelChanged(); });
    connect(leftChannelCheck, &QCheckBox::toggled, this, [this] { channelSwitched(); });
    connect(rightChannelCheck, &QCheckBox::toggled, this, [this] { channelSwitched(); });
    connect(correctionEdit, &QLineEdit::textChanged, this, [this] { correctionChanged(); });
    connect(toneLengthEdit, &QLineEdit::textChanged, this, [this] { toneLengthChanged(); });
    connect(spacingEdit, &QLineEdit::textChanged, this, [this] { spacingChanged(); });

    // What the session changed, shown.
    connect(&session_, &ToneSession::freeToneTextChanged, this, [this](const QString& text) {
        if (freeToneEdit->text() != text) freeToneEdit->setText(text);
    });
    connect(&session_, &ToneSession::levelsChanged, this, &MainWindow::showLevels);
    connect(&session_, &ToneSession::recordedKeysChanged, this, &MainWindow::showRecordedKeys);
    connect(&session_, &ToneSession::presetTextChanged, this, [this](int n, const QString& text) {
        if (presetEdits[n]->text() != text) presetEdits[n]->setText(text);
    });
    connect(&session_, &ToneSession::presetSelected, this, &MainWindow::uncheckOtherPresets);
    connect(&session_, &ToneSession::playbackStarting, this, [this] { freeToneEdit->setEnabled(false); });
    connect(&session_, &ToneSession::playingChanged, this, &MainWindow::showPlaying);
    connect(&session_, &ToneSession::sequenceRunningChanged, this, &MainWindow::showSequenceRunning);

    // At the end of the desktop session the settings are saved, whether or not the window then closes.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { sessionEnding(); });

    connect(exitAction, &QAction::triggered, this, [this] { exitChosen(); });
    connect(replaySequenceAction, &QAction::triggered, this, [this] { playSequence(); });
    connect(clearSequenceAction, &QAction::triggered, this, [this] { clearRecorder(); });
    connect(showPresetsAction, &QAction::triggered, this, [this] { showPresets(); });
    connect(englishHelpAction, &QAction::triggered, this, [this] { openEnglishHelp(); });
    connect(frenchHelpAction, &QAction::triggered, this, [this] { openFrenchHelp(); });

    // The recorder: keys typed into it, what the user pastes or deletes, and how much the user may put
    // into it.
    recorderEdit->installEventFilter(this);
    connect(recorderEdit, &QLineEdit::textEdited, this, &MainWindow::limitRecorderInput);
    // The text is read from the edit: a change made inside textEdited (the limit above) has already
    // replaced the one this signal carries.
    connect(recorderEdit, &QLineEdit::textChanged, this, [this] {
        recorderTextBeforeEdit_ = recorderEdit->text();
        session_.setRecordedKeys(recorderEdit->text());
    });
    recorderTextBeforeEdit_ = recorderEdit->text();

    // Mouse buttons on the two sequence buttons.
    playSequenceButton->installEventFilter(this);
    stopSequenceButton->installEventFilter(this);

    // Every edit box lets the window's shortcuts through.
    for (QLineEdit* edit : clientContent->findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    settingsLineList->installEventFilter(this);
}

// ---- What the user wants, passed on ---------------------------------------------------------------

void MainWindow::toggle() { session_.toggle(); }

void MainWindow::playFreeTone() { session_.playFreeTone(); }

void MainWindow::playBurst() { session_.playBurst(); }

void MainWindow::playDtmfKey(int keyIndex) { session_.playDtmfKey(keyIndex); }

void MainWindow::playCtcss(int n) { session_.playCtcss(n); }

void MainWindow::freeToneTextChanged() { session_.setFreeToneText(freeToneEdit->text()); }

void MainWindow::leftLevelChanged() { session_.setLeftLevel(leftLevelSlider->value()); }

void MainWindow::rightLevelChanged() { session_.setRightLevel(rightLevelSlider->value()); }

void MainWindow::channelSwitched() {
    session_.setChannels(leftChannelCheck->isChecked(), rightChannelCheck->isChecked());
}

void MainWindow::correctionChanged() { session_.setCorrection(correctionEdit->value()); }

void MainWindow::toneLengthChanged() { session_.setToneLength(toneLengthEdit->value()); }

void MainWindow::spacingChanged() { session_.setSpacing(spacingEdit->value()); }

void MainWindow::recorderKeyTyped(QChar& key) {
    const QChar typed = key;
    key = QChar(); // never inserted
    session_.keyTyped(typed);
}

void MainWindow::playSequence() { session_.playSequence(); }

void MainWindow::stopSequence() { session_.stopSequence(); }

void MainWindow::stopSequencePressed(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { stopSequence(); }

void MainWindow::stopSequenceReleased(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { stopSequence(); }

void MainWindow::clearRecorder() { session_.clearRecordedKeys(); }

void MainWindow::showPresets() { showPresetPanel(true); }

void MainWindow::hidePresets() { showPresetPanel(false); }

void MainWindow::playSequencePressed(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
    if (button == Qt::RightButton) showPresets();
}

void MainWindow::presetTicked(int n) {
    if (presetChecks[n]->isChecked())
        session_.selectPreset(n);
    else
        session_.deselectPreset(n);
}

void MainWindow::presetEdited(int n) {
    QLineEdit* edit = presetEdits[n];
    session_.setPresetText(n, edit->text()); // a filtered text comes back into the edit
    if (edit->text().isEmpty()) return;
    edit->deselect();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

// ---- What the session changed, shown ----------------------------------------------------------------

// The controls take the session's state; only what differs from the designed values is set.
void MainWindow::showSession() {
    auto setText = [](QLineEdit* edit, const QString& text) {
        if (edit->text() != text) edit->setText(text);
    };
    setText(freeToneEdit, session_.freeToneText());
    setText(toneLengthEdit, QString::number(session_.toneLength()));
    setText(spacingEdit, QString::number(session_.spacing()));
    setText(correctionEdit, QString::number(session_.correction()));
    if (leftChannelCheck->isChecked() != session_.leftOn()) leftChannelCheck->setChecked(session_.leftOn());
    if (rightChannelCheck->isChecked() != session_.rightOn()) rightChannelCheck->setChecked(session_.rightOn());
    for (int n = 1; n <= ToneSession::kPresetCount; ++n) setText(presetEdits[n], session_.presetText(n));
    setText(recorderEdit, session_.recordedKeys());
    showLevels();
    session_.setPresetsShown(!presetPanel->isHidden());
}

void MainWindow::showLevels() {
    if (leftLevelSlider->value() != session_.leftLevel()) leftLevelSlider->setValue(session_.leftLevel());
    if (rightLevelSlider->value() != session_.rightLevel()) rightLevelSlider->setValue(session_.rightLevel());
    auto levelText = [](bool on, int level) {
        return on ? QStringLiteral("-") + QString::number(level) : QStringLiteral("Off");
    };
    leftLevelLabel->setText(levelText(session_.leftOn(), session_.leftLevel()));
    rightLevelLabel->setText(levelText(session_.rightOn(), session_.rightLevel()));
}

// The keys played go into the recorder with the caret after them; the focus stays where it is. The
// keypad buttons and the sequence player's start send it to the recorder themselves, so a key restarted
// at a new level or the next key of a sequence does not take it back from where the user moved it.
void MainWindow::showRecordedKeys(const QString& keys) {
    if (recorderEdit->text() == keys) return; // the user's own edit
    recorderEdit->setText(keys);
    recorderEdit->deselect();
    recorderEdit->setCursorPosition(static_cast<int>(keys.size()));
}

// Stop caption and LED on while the device plays; when it closed, Start, LED off and the controls
// enabled again.
void MainWindow::showPlaying(bool playing) {
    if (playing) {
        startButton->setText(QStringLiteral("&STOP"));
        ledOnImage->show();
        ledOffImage->hide();
        return;
    }
    startButton->setText(QStringLiteral("&Start"));
    freeToneEdit->setEnabled(true);
    ledOffImage->show();
    ledOnImage->hide();
    for (QWidget* w : {static_cast<QWidget*>(leftLevelSlider), static_cast<QWidget*>(rightLevelSlider),
                       static_cast<QWidget*>(leftLevelLabel), static_cast<QWidget*>(rightLevelLabel),
                       static_cast<QWidget*>(leftChannelCheck), static_cast<QWidget*>(rightChannelCheck)})
        w->setEnabled(true);
}

// While a sequence runs, its Stop button stands in the place of the Sequence button, and length,
// spacing and Start are locked. The keys go into the recorder, which takes the focus once, before the
// Sequence button hides; the keys that follow leave it where the user moves it.
void MainWindow::showSequenceRunning(bool running) {
    // The order of hiding and showing decides where the focus goes when the hidden button had it.
    if (running) {
        recorderEdit->setFocus();
        playSequenceButton->hide();
        playSequenceButton->setEnabled(false);
        stopSequenceButton->show();
        stopSequenceButton->setEnabled(true);
    } else {
        stopSequenceButton->hide();
        stopSequenceButton->setEnabled(false);
        playSequenceButton->show();
        playSequenceButton->setEnabled(true);
    }
    toneLengthEdit->setEnabled(!running);
    spacingEdit->setEnabled(!running);
    startButton->setEnabled(!running);
}

void MainWindow::uncheckOtherPresets(int n) {
    for (int i = 1; i <= ToneSession::kPresetCount; ++i)
        if (i != n && presetChecks[i]->isChecked()) presetChecks[i]->setChecked(false);
    if (n > 0) presetEdits[n]->setFocus();
}

void MainWindow::showPresetPanel(bool shown) {
    if (shown) {
        presetPanel->show();
        ctcssPanel->hide();
    } else {
        ctcssPanel->show();
        presetPanel->hide();
    }
    session_.setPresetsShown(shown);
}
