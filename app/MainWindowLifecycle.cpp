// The window's life: creation steps that belong to the audio code, the first activation that reads the
// settings, the one close path and destruction.
#include "app/MainWindow.h"
#include "app/SpinEdit.h"
#include "app/WindowBounds.h"
#include "ptt/KeyingLine.h"
#include "session/ToneSession.h"
#include "session/UserMessages.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsWriter.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>

void MainWindow::applySettingsOnce() {
    if (settingsApplied) return;
    settingsApplied = true;
    if (settingsFileExisted) loadSettings();
    showPresetPanel(false);
}

void MainWindow::prepareToClose(bool& canClose) {
    canClose = true;
    // A running sequence ends and the device closes before the settings are written; nothing plays on
    // after the window has gone.
    session_.shutdown();
}

void MainWindow::saveOnClose() { saveSettings(); }

void MainWindow::sessionEnding() {
    if (session_.closing()) return; // the close path runs already and saves
    bool canClose = true;
    prepareToClose(canClose);
    saveSettings();
    // The logout may still be cancelled by another program; then this one goes on as before, unless
    // the window was closed meanwhile.
    if (!closeStarted_) session_.resume();
}

void MainWindow::loadSettings() {
    QString error;
    const std::optional<LineList> file = loadSettingsFile(settingsDir, &error);
    if (!file) {
        settingsUnread_ = true;
        messages_.error(tr("Can't read %1").arg(settingsFilePath(settingsDir)) + '\n' + error);
        return;
    }
    settingsEncoding_ = file->encoding;
    applySettingsLines(file->lines, *this);
    checkSavedSoundCard();
    keepOnScreen();
}

void MainWindow::saveSettings() {
    // Closed before its first activation (a signal right after start): the file's settings are taken
    // over first, or the design values would overwrite them.
    if (!settingsApplied) applySettingsOnce();
    // The file could not be read: it may hold the user's presets, which the window does not show. It
    // stays as it is; the message at start-up has said why it was not read.
    if (settingsUnread_) return;
    SettingsSnapshot s;
    const QRect frame = frameGeometry();
    s.left = frame.left();
    s.top = frame.top();
    s.height = frame.height();
    s.width = frame.width();
    s.freeToneText = session_.freeToneText();
    s.toneLength = session_.toneLength();
    s.spacing = session_.spacing();
    s.leftOn = session_.leftOn();
    s.rightOn = session_.rightOn();
    s.leftLevel = session_.leftLevel();
    s.rightLevel = session_.rightLevel();
    s.correction = session_.correction();
    s.selectedPreset = session_.selectedPreset();
    for (int n = 1; n <= ToneSession::kPresetCount; ++n) s.presetTexts[n] = session_.presetText(n);
    s.outputDevice = outputDevice_;
    const KeyingSettings keying = keyingSettings();
    s.keyingMethod = keying.method;
    s.keyLeadInMs = keying.leadInMs;
    s.keyTailMs = keying.tailMs;
    s.keyTimeoutS = keying.timeoutS;
    s.selcallStandard = QString::fromLatin1(session_.selcallStandard().name);
    s.selcallCall = session_.selcallDigits();
    s.softEdgeMs = session_.softEdges();
    s.dcsCode = session_.dcsCode();
    s.dcsInverted = session_.dcsInverted();
    s.language = language_;
    s.subTone = session_.subTone();
    s.subToneLevelDb = session_.subToneLevel();
    s.turnOff = session_.turnOff();
    s.cwText = session_.cwText();
    s.cwWpm = session_.cwWpm();
    s.cwPitchHz = session_.cwPitch();
    s.cwAutoMinutes = session_.cwAutoMinutes();
    // Once this copy has put its own file in place (a save at the session's end), a later save replaces it.
    bool installed = false;
    QString error;
    // An installed copy's folder in the user's configuration folder may not exist yet.
    QDir().mkpath(settingsDir);
    if (!saveSettingsFile(settingsDir, settingsLines(s), settingsEncoding_, settingsFileExisted || settingsInstalled_,
                          &installed, &error))
        messages_.error(tr("Can't create %1").arg(settingsFilePath(settingsDir)) +
                       (error.isEmpty() ? QString() : '\n' + error));
    settingsInstalled_ = settingsInstalled_ || installed;
}

void MainWindow::keepOnScreen() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect frame = frameGeometry();
    const QRect placed = frameOnScreen(frame, screens, primary ? primary->availableGeometry() : QRect());
    if (placed == frame) return;
    move(placed.topLeft());
    resize(placed.width() - (frame.width() - width()), placed.height() - (frame.height() - height()));
}

// ---- Settings applied through the controls --------------------------------------------------------
// The bounds in the file are outer bounds; move() places the frame, resize() sizes the inside.

void MainWindow::setWindowLeft(int left) { move(left, frameGeometry().top()); }

void MainWindow::setWindowTop(int top) { move(frameGeometry().left(), top); }

void MainWindow::setWindowHeight(int height) { resize(width(), height - (frameGeometry().height() - this->height())); }

void MainWindow::setWindowWidth(int width) { resize(width - (frameGeometry().width() - this->width()), height()); }

void MainWindow::setFreeToneText(const QString& text) { ui_.freeToneEdit->setText(text); }

void MainWindow::setToneLength(int ms) { ui_.toneLengthEdit->setValue(ms); }

void MainWindow::setSpacing(int ms) { ui_.spacingEdit->setValue(ms); }

void MainWindow::untickLeft() { ui_.leftChannelCheck->setChecked(false); }

void MainWindow::untickRight() { ui_.rightChannelCheck->setChecked(false); }

void MainWindow::setLeftLevel(int position) { ui_.leftLevelSlider->setValue(position); }

void MainWindow::setRightLevel(int position) { ui_.rightLevelSlider->setValue(position); }

void MainWindow::setCorrection(int perMille) { ui_.correctionEdit->setValue(perMille); }

void MainWindow::setSelectedPresetNone() { session_.setSelectedPreset(0); }

void MainWindow::tickPreset(int n) {
    session_.setSelectedPreset(n);
    ui_.presetChecks[n]->setChecked(true);
}

void MainWindow::setPresetText(int n, const QString& text) { ui_.presetEdits[n]->setText(text); }

// Whether the card is there is checked once all lines are read (checkSavedSoundCard).
void MainWindow::setOutputDevice(const QString& name) { chooseSoundCard(name); }

// The keying goes to the session, which opens the method's port; without a keying line the values read
// are kept and written back as they were.
void MainWindow::setKeyingMethod(const PttMethod& method) {
    KeyingSettings keying = keyingSettings();
    keying.method = method;
    applyKeyingSettings(keying);
}

void MainWindow::setKeyLeadIn(int ms) {
    KeyingSettings keying = keyingSettings();
    keying.leadInMs = ms;
    applyKeyingSettings(keying);
}

void MainWindow::setKeyTail(int ms) {
    KeyingSettings keying = keyingSettings();
    keying.tailMs = ms;
    applyKeyingSettings(keying);
}

void MainWindow::setKeyTimeout(int s) {
    KeyingSettings keying = keyingSettings();
    keying.timeoutS = s;
    applyKeyingSettings(keying);
}

MainWindow::KeyingSettings MainWindow::keyingSettings() const {
    const TransmitterKey* key = session_.transmitterKey();
    if (!key) return keyingKept_;
    return {key->line().method(), key->leadInMs(), key->tailMs(), key->timeoutS()};
}

void MainWindow::applyKeyingSettings(const KeyingSettings& settings) {
    keyingKept_ = settings;
    session_.setKeyingMethod(settings.method);
    session_.setKeyTiming(settings.leadInMs, settings.tailMs, settings.timeoutS);
}

// ---- View > Language ------------------------------------------------------------------------------

void MainWindow::createLanguageMenu() {
    ui_.languageMenu = ui_.viewMenu->addMenu(tr("Language"));
    ui_.languageMenu->setObjectName(QStringLiteral("MenuLanguage"));
    ui_.languageGroup = new QActionGroup(ui_.languageMenu);
    ui_.languageGroup->setExclusive(true);
    struct Entry {
        const char* name;
        QString text;
        const char* code;
    };
    // Each language by its own name, so that it is found whatever the window's language.
    const Entry entries[] = {{"MenuLanguageSystem", tr("System"), ""},
                             {"MenuLanguageEnglish", QStringLiteral("English"), "en"},
                             {"MenuLanguageFrench", QStringLiteral("Français"), "fr"}};
    for (const Entry& entry : entries) {
        QAction* action = ui_.languageMenu->addAction(entry.text);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setCheckable(true);
        action->setData(QString::fromLatin1(entry.code));
        action->setChecked(language_ == QLatin1String(entry.code));
        ui_.languageGroup->addAction(action);
    }
}

void MainWindow::setLanguage(const QString& language) {
    language_ = language;
    for (QAction* action : ui_.languageGroup->actions()) action->setChecked(action->data().toString() == language_);
}

void MainWindow::chooseLanguage(const QString& language) {
    if (language == language_) return;
    setLanguage(language);
    // The texts are read when the window is built: the choice shows from the next start.
    messages_.plain(tr("The language changes when Pelmora is started again."));
}
