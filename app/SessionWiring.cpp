// The window and the tone session: every control connected to what the user wants of the session, and
// every change of the session shown in the controls. A value the session changes itself (a free-tone
// text it refused, the other level bar, a filtered preset, the keys played) comes back through the same
// control, whose handler then finds nothing more to do.
#include "app/LiveViewWindow.h"
#include "app/MainWindow.h"
#include "app/CwPanel.h"
#include "app/DcsPanel.h"
#include "app/SelcallPanel.h"
#include "app/SubTonePanel.h"

#include "app/ButtonGrid.h"
#include "app/Colours.h"
#include "app/SpinEdit.h"
#include "app/TransmitterDialog.h"
#include "ptt/KeyingLine.h"
#include "session/ToneSession.h"
#include "session/TransmitterKey.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QSlider>

void MainWindow::connectHandlers() {
    auto onClick = [this](QPushButton* button, auto handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(ui_.freeToneButton, &MainWindow::playFreeTone);
    onClick(ui_.burstButton, &MainWindow::playBurst);
    onClick(ui_.startButton, &MainWindow::toggle);
    onClick(ui_.exitButton, &MainWindow::exitClicked);
    onClick(ui_.closePresetsButton, &MainWindow::hidePresets);
    onClick(ui_.playSequenceButton, &MainWindow::playSequence);
    onClick(ui_.stopSequenceButton, &MainWindow::stopSequence);
    connectSoundCardMenu();
    connectSignalling();
    // A keypad button leaves the typing in the recorder, where the key is recorded.
    for (int k = 1; k <= 16; ++k)
        connect(ui_.keypadButtons[k], &QPushButton::clicked, this, [this, k] {
            ui_.recorderEdit->setFocus();
            playDtmfKey(k);
        });
    for (int n = 1; n <= 50; ++n) {
        auto* button = ui_.ctcssPanel->findChild<QPushButton*>(ctcssButtonName(n));
        connect(button, &QPushButton::clicked, this, [this, n] { playCtcss(n); });
    }
    for (int n = 1; n <= 10; ++n) {
        auto* check = ui_.presetPanel->findChild<QCheckBox*>(presetCheckName(n));
        connect(check, &QCheckBox::toggled, this, [this, n] { presetTicked(n); });
        auto* edit = ui_.presetPanel->findChild<QLineEdit*>(presetEditName(n));
        connect(edit, &QLineEdit::textChanged, this, [this, n] { presetEdited(n); });
    }

    // Changes made from code raise the handlers as the user's do.
    connect(ui_.freeToneEdit, &QLineEdit::textChanged, this, [this] { freeToneTextChanged(); });
    connect(ui_.leftLevelSlider, &QSlider::valueChanged, this, [this] {
        showLevelNames();
        leftLevelChanged();
    });
    connect(ui_.rightLevelSlider, &QSlider::valueChanged, this, [this] {
        showLevelNames();
        rightLevelChanged();
    });
    connect(ui_.leftChannelCheck, &QCheckBox::toggled, this, [this] { channelSwitched(); });
    connect(ui_.rightChannelCheck, &QCheckBox::toggled, this, [this] { channelSwitched(); });
    connect(ui_.correctionEdit, &QLineEdit::textChanged, this, [this] { correctionChanged(); });
    connect(ui_.toneLengthEdit, &QLineEdit::textChanged, this, [this] { toneLengthChanged(); });
    connect(ui_.spacingEdit, &QLineEdit::textChanged, this, [this] { spacingChanged(); });

    // What the session changed, shown.
    connect(&session_, &ToneSession::freeToneTextChanged, this, [this](const QString& text) {
        if (ui_.freeToneEdit->text() != text) ui_.freeToneEdit->setText(text);
    });
    connect(&session_, &ToneSession::levelsChanged, this, &MainWindow::showLevels);
    connect(&session_, &ToneSession::recordedKeysChanged, this, &MainWindow::showRecordedKeys);
    connect(&session_, &ToneSession::presetTextChanged, this, [this](int n, const QString& text) {
        if (ui_.presetEdits[n]->text() != text) ui_.presetEdits[n]->setText(text);
    });
    connect(&session_, &ToneSession::presetSelected, this, &MainWindow::showSelectedPreset);
    connect(&session_, &ToneSession::playbackStarting, this, [this] { ui_.freeToneEdit->setEnabled(false); });
    // A playback dropped before it sounded (the stream lost, the program asked to end) never reports an end of
    // sound: off the air, nothing of it is left to fix the free tone for.
    connect(&session_, &ToneSession::onAirChanged, this, [this](bool onAir) {
        if (!onAir) ui_.freeToneEdit->setEnabled(true);
    });
    connect(&session_, &ToneSession::playingChanged, this, &MainWindow::showPlaying);
    connect(&session_, &ToneSession::sequenceRunningChanged, this, &MainWindow::showSequenceRunning);
    connect(&session_, &ToneSession::transmitterKeyedChanged, this, &MainWindow::showTransmitterKey);
    connect(&session_, &ToneSession::keyingMethodChanged, this, &MainWindow::showTransmitterKey);

    // At the end of the desktop session the settings are saved, whether or not the window then closes.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { sessionEnding(); });

    connect(ui_.exitAction, &QAction::triggered, this, [this] { exitChosen(); });
    // Without a keying line there is nothing to set up.
    ui_.transmitterAction->setEnabled(session_.transmitterKey() != nullptr);
    connect(ui_.transmitterAction, &QAction::triggered, this, [this] { openTransmitterDialog(); });
    connect(ui_.liveViewAction, &QAction::triggered, this, [this] { openLiveView(); });
    connect(ui_.replaySequenceAction, &QAction::triggered, this, [this] { playSequence(); });
    connect(ui_.clearSequenceAction, &QAction::triggered, this, [this] { clearRecorder(); });
    // Ctrl+S shows the presets and puts the focus into them: on the selected preset's box, else the first.
    connect(ui_.showPresetsAction, &QAction::triggered, this, [this] {
        showPresets();
        if (QWidget* entry = ui_.presetGrid->entry(true)) entry->setFocus(Qt::ShortcutFocusReason);
    });
    connect(ui_.englishHelpAction, &QAction::triggered, this, [this] { openEnglishHelp(); });
    connect(ui_.frenchHelpAction, &QAction::triggered, this, [this] { openFrenchHelp(); });
    connect(ui_.aboutAction, &QAction::triggered, this, [this] { showAbout(); });
    connect(ui_.languageGroup, &QActionGroup::triggered, this,
            [this](QAction* action) { chooseLanguage(action->data().toString()); });

    // The recorder: keys typed into it, what the user pastes or deletes, and how much the user may put
    // into it.
    ui_.recorderEdit->installEventFilter(this);
    connect(ui_.recorderEdit, &QLineEdit::textEdited, this, &MainWindow::limitRecorderInput);
    // The text is read from the edit: a change made inside textEdited (the limit above) has already
    // replaced the one this signal carries.
    connect(ui_.recorderEdit, &QLineEdit::textChanged, this, [this] {
        recorderTextBeforeEdit_ = ui_.recorderEdit->text();
        session_.setRecordedKeys(ui_.recorderEdit->text());
    });
    recorderTextBeforeEdit_ = ui_.recorderEdit->text();

    // Mouse buttons on the two sequence buttons.
    ui_.playSequenceButton->installEventFilter(this);
    ui_.stopSequenceButton->installEventFilter(this);

    // Every edit box lets the window's shortcuts through.
    for (QLineEdit* edit : ui_.clientContent->findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    ui_.settingsLineList->installEventFilter(this);
}

// ---- What the user wants, passed on ---------------------------------------------------------------

void MainWindow::toggle() { session_.toggle(); }

void MainWindow::playFreeTone() { session_.playFreeTone(); }

void MainWindow::playBurst() { session_.playBurst(); }

void MainWindow::playDtmfKey(int keyIndex) { session_.playDtmfKey(keyIndex); }

void MainWindow::playCtcss(int n) { session_.playCtcss(n); }

void MainWindow::freeToneTextChanged() { session_.setFreeToneText(ui_.freeToneEdit->text()); }

void MainWindow::leftLevelChanged() { session_.setLeftLevel(ui_.leftLevelSlider->value()); }

void MainWindow::rightLevelChanged() { session_.setRightLevel(ui_.rightLevelSlider->value()); }

void MainWindow::channelSwitched() {
    session_.setChannels(ui_.leftChannelCheck->isChecked(), ui_.rightChannelCheck->isChecked());
}

void MainWindow::correctionChanged() { session_.setCorrection(ui_.correctionEdit->value()); }

void MainWindow::toneLengthChanged() { session_.setToneLength(ui_.toneLengthEdit->value()); }

void MainWindow::spacingChanged() { session_.setSpacing(ui_.spacingEdit->value()); }

void MainWindow::openTransmitterDialog() {
    if (!session_.transmitterKey()) return;
    if (transmitterDialog_) {
        transmitterDialog_->raise();
        transmitterDialog_->activateWindow();
        return;
    }
    transmitterDialog_ = new TransmitterDialog(session_, this);
    transmitterDialog_->setAttribute(Qt::WA_DeleteOnClose);
    // Closed, it is deleted later: the next opening makes a new one, filled afresh.
    connect(transmitterDialog_, &QDialog::finished, this, [this] { transmitterDialog_ = nullptr; });
    // OK may have changed the method: the indicator shows it.
    transmitterDialog_->open();
}

void MainWindow::openLiveView() {
    if (!liveView_) liveView_ = new LiveViewWindow(session_, this); // a window of its own, deleted with this one
    liveView_->show();
    liveView_->raise();
    liveView_->activateWindow();
}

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
    if (ui_.presetChecks[n]->isChecked())
        session_.selectPreset(n);
    else
        session_.deselectPreset(n);
}

void MainWindow::presetEdited(int n) {
    QLineEdit* edit = ui_.presetEdits[n];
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
    setText(ui_.freeToneEdit, session_.freeToneText());
    setText(ui_.toneLengthEdit, QString::number(session_.toneLength()));
    setText(ui_.spacingEdit, QString::number(session_.spacing()));
    setText(ui_.correctionEdit, QString::number(session_.correction()));
    if (ui_.leftChannelCheck->isChecked() != session_.leftOn()) ui_.leftChannelCheck->setChecked(session_.leftOn());
    if (ui_.rightChannelCheck->isChecked() != session_.rightOn()) ui_.rightChannelCheck->setChecked(session_.rightOn());
    for (int n = 1; n <= ToneSession::kPresetCount; ++n) setText(ui_.presetEdits[n], session_.presetText(n));
    setText(ui_.recorderEdit, session_.recordedKeys());
    showLevels();
    session_.setPresetsShown(!ui_.presetPanel->isHidden());
    showTransmitterKey();
}

// Shown only while a keying method is set: grey while the transmitter is not keyed, white on red while
// it is.
void MainWindow::showTransmitterKey() {
    const TransmitterKey* key = session_.transmitterKey();
    const bool keys = key && key->keys();
    const bool keyed = key && key->keyed();
    ui_.txIndicator->setVisible(keys);
    ui_.txIndicator->setToolTip(keys ? tr("Transmitter keying: %1").arg(key->line().methodText()) : QString());
    ui_.txIndicator->setAccessibleName(keyed ? tr("Transmitter keyed") : tr("Transmitter not keyed"));
    // Keyed: white on red; not keyed: the menu's text, muted, at a contrast that still reads (app/Colours.h).
    const QColor muted = colours::mutedText(ui_.mainMenu->palette());
    ui_.txIndicator->setStyleSheet(
        keyed ? QStringLiteral("QLabel { color: white; background: darkred; font-weight: bold; padding: 0 6px; }")
              : QStringLiteral("QLabel { color: %1; font-weight: bold; padding: 0 6px; }").arg(muted.name()));
}

void MainWindow::showLevels() {
    if (ui_.leftLevelSlider->value() != session_.leftLevel()) ui_.leftLevelSlider->setValue(session_.leftLevel());
    if (ui_.rightLevelSlider->value() != session_.rightLevel()) ui_.rightLevelSlider->setValue(session_.rightLevel());
    auto levelText = [this](bool on, int level) {
        return on ? QStringLiteral("-") + QString::number(level) : tr("Off", "channel switched off");
    };
    ui_.leftLevelLabel->setText(levelText(session_.leftOn(), session_.leftLevel()));
    ui_.rightLevelLabel->setText(levelText(session_.rightOn(), session_.rightLevel()));
    showLevelNames();
}

// The level bars read as the window shows them: "Left level −6 dB".
void MainWindow::showLevelNames() {
    auto name = [this](bool left, int level) {
        const QString value = level == 0 ? QStringLiteral("0") : QStringLiteral("\u2212%1").arg(level);
        return left ? tr("Left level %1 dB").arg(value) : tr("Right level %1 dB").arg(value);
    };
    ui_.leftLevelSlider->setAccessibleName(name(true, ui_.leftLevelSlider->value()));
    ui_.rightLevelSlider->setAccessibleName(name(false, ui_.rightLevelSlider->value()));
}

// The keys played go into the recorder with the caret after them; the focus stays where it is. The
// keypad buttons and the sequence player's start send it to the recorder themselves, so a key restarted
// at a new level or the next key of a sequence does not take it back from where the user moved it.
void MainWindow::showRecordedKeys(const QString& keys) {
    if (ui_.recorderEdit->text() == keys) return; // the user's own edit
    ui_.recorderEdit->setText(keys);
    ui_.recorderEdit->deselect();
    ui_.recorderEdit->setCursorPosition(static_cast<int>(keys.size()));
}

// Stop caption and LED on while the device plays; when it closed, Start, LED off and the controls
// enabled again.
void MainWindow::showPlaying(bool playing) {
    if (playing) {
        ui_.startButton->setText(tr("&STOP"));
        ui_.ledOnImage->show();
        ui_.ledOffImage->hide();
        return;
    }
    ui_.startButton->setText(tr("&Start"));
    ui_.freeToneEdit->setEnabled(true);
    ui_.ledOffImage->show();
    ui_.ledOnImage->hide();
    for (QWidget* w : {static_cast<QWidget*>(ui_.leftLevelSlider), static_cast<QWidget*>(ui_.rightLevelSlider),
                       static_cast<QWidget*>(ui_.leftLevelLabel), static_cast<QWidget*>(ui_.rightLevelLabel),
                       static_cast<QWidget*>(ui_.leftChannelCheck), static_cast<QWidget*>(ui_.rightChannelCheck)})
        w->setEnabled(true);
}

// While a sequence runs, its Stop button stands in the place of the Sequence button, and length,
// spacing and Start are locked. The keys go into the recorder, which takes the focus once, before the
// Sequence button hides; the keys that follow leave it where the user moves it.
void MainWindow::showSequenceRunning(bool running) {
    // The order of hiding and showing decides where the focus goes when the hidden button had it.
    if (running) {
        ui_.recorderEdit->setFocus();
        ui_.playSequenceButton->hide();
        ui_.playSequenceButton->setEnabled(false);
        ui_.stopSequenceButton->show();
        ui_.stopSequenceButton->setEnabled(true);
    } else {
        ui_.stopSequenceButton->hide();
        ui_.stopSequenceButton->setEnabled(false);
        ui_.playSequenceButton->show();
        ui_.playSequenceButton->setEnabled(true);
    }
    ui_.toneLengthEdit->setEnabled(!running);
    ui_.spacingEdit->setEnabled(!running);
    ui_.startButton->setEnabled(!running);
}

// The selected preset's box ticked, every other one unticked, and its keys ready to edit.
void MainWindow::showSelectedPreset(int n) {
    if (n > 0 && !ui_.presetChecks[n]->isChecked()) ui_.presetChecks[n]->setChecked(true);
    for (int i = 1; i <= ToneSession::kPresetCount; ++i)
        if (i != n && ui_.presetChecks[i]->isChecked()) ui_.presetChecks[i]->setChecked(false);
    if (n > 0) ui_.presetEdits[n]->setFocus();
}

void MainWindow::showPresetPanel(bool shown) { showPanel(shown ? Panel::Presets : Panel::Ctcss); }

void MainWindow::showPanel(Panel panel) {
    // The one shown first, then the others hidden: the place is never empty in between.
    QWidget* panels[] = {ui_.ctcssPanel, ui_.presetPanel, ui_.selcallPanel, ui_.dcsPanel, ui_.subTonePanel, ui_.cwPanel};
    QWidget* shown = panels[static_cast<int>(panel)];
    shown->show();
    for (QWidget* other : panels)
        if (other != shown) other->hide();
    session_.setPresetsShown(panel == Panel::Presets);
}
