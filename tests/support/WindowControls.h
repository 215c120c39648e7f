#pragma once
// The window's controls as a test reaches them: by their Qt object names, the way the accessibility tree
// and a user's scripts do. The window keeps its own pointers to itself; a name that is missing or of
// another type fails here, at the first use, with the name in the message.
#include "app/MainWindow.h"
#include "app/SpinEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

struct WindowControls {
    explicit WindowControls(const QWidget& window) : window_(window) {
        mainMenu = find<QMenuBar>("MainMenu1");
        fileMenu = find<QMenu>("File1");
        transmitterAction = find<QAction>("MenuTransmitter");
        exitAction = find<QAction>("Exit1");
        txIndicator = find<QLabel>("txIndicator");
        sequenceMenu = find<QMenu>("MenuDTMFSequence");
        replaySequenceAction = find<QAction>("MenuReplaylastDTMF");
        clearSequenceAction = find<QAction>("MenuClearLastSequence");
        showPresetsAction = find<QAction>("MenuPresetDTMF");
        soundCardMenu = find<QMenu>("MenuSoundCard");
        defaultOutputAction = find<QAction>("MenuSoundCardDefault");
        helpMenu = find<QMenu>("menuhelp");
        englishHelpAction = find<QAction>("menuhelpen");
        frenchHelpAction = find<QAction>("menuhelpfr");
        clientArea = find<QScrollArea>("ClientArea");
        clientContent = find<QWidget>("ClientContent");
        tonePanel = find<QFrame>("Panel1");
        playbackPanel = find<QFrame>("Panel2");
        freeToneEdit = find<QLineEdit>("edtF1");
        freeToneButton = find<QPushButton>("ButtonTone");
        keypadPanel = find<QFrame>("PanelClavier");
        recorderEdit = find<QLineEdit>("EditDTMF");
        levelGroup = find<QGroupBox>("GroupBoxVolume");
        burstButton = find<QPushButton>("ButtonTone1750");
        toneLengthEdit = find<SpinEdit>("SpinEditDuree");
        spacingEdit = find<SpinEdit>("SpinEditSpacing");
        ctcssPanel = find<QGroupBox>("GroupBoxCTCSS");
        presetPanel = find<QGroupBox>("GroupBoxDTMF");
        leftLevelSlider = find<QSlider>("tkbLeftLevel");
        rightLevelSlider = find<QSlider>("tkbRightLevel");
        leftLevelLabel = find<QLabel>("lblLeftLevel");
        rightLevelLabel = find<QLabel>("lblRightLevel");
        leftChannelCheck = find<QCheckBox>("chkLeft");
        rightChannelCheck = find<QCheckBox>("chkRight");
        closePresetsButton = find<QPushButton>("BitBtnCloseDTMF");
        correctionEdit = find<SpinEdit>("SpinEditCorrection");
        startButton = find<QPushButton>("btnStart");
        ledOffImage = find<QLabel>("ImageLedOFF");
        ledOnImage = find<QLabel>("ImageLEDON");
        playSequenceButton = find<QPushButton>("BitBtnStartSequence");
        stopSequenceButton = find<QPushButton>("BitBtnStopSequence");
        settingsLineList = find<QPlainTextEdit>("MemoFile");
        exitButton = find<QPushButton>("btnExit");
        // Key index k (1..16) row by row over the 4 x 4 keypad; "*" is ButtonE and "#" ButtonF.
        static const char* const keypadNames[16] = {"Button1", "Button2", "Button3", "ButtonA", "Button4", "Button5",
                                                    "Button6", "ButtonB", "Button7", "Button8", "Button9", "ButtonC",
                                                    "ButtonE", "Button0", "ButtonF", "ButtonD"};
        for (int k = 1; k <= 16; ++k) keypadButtons[k] = find<QPushButton>(keypadNames[k - 1]);
        for (int n = 1; n <= 50; ++n) ctcssButtons[n] = find<QPushButton>(MainWindow::ctcssButtonName(n));
        for (int n = 1; n <= 10; ++n) {
            presetChecks[n] = find<QCheckBox>(MainWindow::presetCheckName(n));
            presetEdits[n] = find<QLineEdit>(MainWindow::presetEditName(n));
        }
    }

    QMenuBar* mainMenu;
    QMenu* fileMenu;
    QAction* transmitterAction;
    QAction* exitAction;
    QLabel* txIndicator;
    QMenu* sequenceMenu;
    QAction* replaySequenceAction;
    QAction* clearSequenceAction;
    QAction* showPresetsAction;
    QMenu* soundCardMenu;
    QAction* defaultOutputAction;
    QMenu* helpMenu;
    QAction* englishHelpAction;
    QAction* frenchHelpAction;
    QScrollArea* clientArea;
    QWidget* clientContent;
    QFrame* tonePanel;
    QFrame* playbackPanel;
    QLineEdit* freeToneEdit;
    QPushButton* freeToneButton;
    QFrame* keypadPanel;
    QLineEdit* recorderEdit;
    QGroupBox* levelGroup;
    QPushButton* burstButton;
    SpinEdit* toneLengthEdit;
    SpinEdit* spacingEdit;
    QGroupBox* ctcssPanel;
    QGroupBox* presetPanel;
    QSlider* leftLevelSlider;
    QSlider* rightLevelSlider;
    QLabel* leftLevelLabel;
    QLabel* rightLevelLabel;
    QCheckBox* leftChannelCheck;
    QCheckBox* rightChannelCheck;
    QPushButton* closePresetsButton;
    SpinEdit* correctionEdit;
    QPushButton* startButton;
    QLabel* ledOffImage;
    QLabel* ledOnImage;
    QPushButton* playSequenceButton;
    QPushButton* stopSequenceButton;
    QPlainTextEdit* settingsLineList;
    QPushButton* exitButton;
    std::array<QPushButton*, 17> keypadButtons{}; // [k] for DTMF key index k; [0] unused
    std::array<QPushButton*, 51> ctcssButtons{};  // [n] for CTCSS tone n; [0] unused
    std::array<QCheckBox*, 11> presetChecks{};    // [n] for preset n; [0] unused
    std::array<QLineEdit*, 11> presetEdits{};

  private:
    template <typename T> T* find(const QString& name) {
        T* found = window_.findChild<T*>(name);
        if (!found) throw std::runtime_error("no control named " + name.toStdString() + " of the expected type");
        return found;
    }
    template <typename T> T* find(const char* name) { return find<T>(QString::fromLatin1(name)); }

    const QWidget& window_;
};

// The controls of a window, looked up once per window and forgotten when it goes.
inline const WindowControls& controlsOf(const QWidget& window) {
    static std::map<const QWidget*, std::unique_ptr<WindowControls>> known;
    auto it = known.find(&window);
    if (it == known.end()) {
        it = known.emplace(&window, std::make_unique<WindowControls>(window)).first;
        QObject::connect(&window, &QObject::destroyed, [w = &window] { known.erase(w); });
    }
    return *it->second;
}
inline const WindowControls& controlsOf(const QWidget* window) { return controlsOf(*window); }
template <typename W> const WindowControls& controlsOf(const std::unique_ptr<W>& window) { return controlsOf(*window); }

// The Sound card menu as the user meets it: opened (it lists the outputs then) and closed again. Each
// entry shown: its text ("&&" for an "&"), "[x] " before the checked one, "-" for a separator.
inline QStringList soundCardMenuEntries(const QWidget& window) {
    QMenu* menu = controlsOf(window).soundCardMenu;
    menu->popup(QPoint(0, 0));
    QStringList entries;
    for (const QAction* action : menu->actions())
        if (action->isVisible())
            entries << (action->isSeparator()
                            ? QStringLiteral("-")
                            : (action->isChecked() ? QStringLiteral("[x] ") : QString()) + action->text());
    menu->hide();
    return entries;
}

// Opens the Sound card menu and picks the entry shown as `text`; false when it has none.
inline bool pickSoundCard(const QWidget& window, const QString& text) {
    QMenu* menu = controlsOf(window).soundCardMenu;
    menu->popup(QPoint(0, 0));
    QAction* picked = nullptr;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->text() == text) picked = action;
    menu->hide();
    if (picked) picked->trigger();
    return picked != nullptr;
}
