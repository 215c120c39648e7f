#pragma once
// The main window: every control of the program, its fixed-pixel layout and keyboard rules, the wiring
// of the controls to the tone session, the settings file and the close path. What plays and when is the
// session's (session/ToneSession.h): the window passes the user's actions on and shows what changed.
// Layout lives in MainWindowLayout.cpp and NumberedControls.cpp; window events in MainWindow.cpp; the
// wiring in SessionWiring.cpp; settings and the close path in MainWindowLifecycle.cpp; the sound card menu in
// SoundCardMenu.cpp; the Transmitter dialog in TransmitterDialog.cpp.
#include "session/TransmitterKey.h"
#include "settings/LineList.h"
#include "settings/SettingsReader.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

class ButtonGrid;
class QAction;
class QActionGroup;
class SelcallPanel;
class DcsPanel;
class SubTonePanel;
class CwPanel;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class SoundCards;
class SpinEdit;
class LiveViewWindow;
class ToneSession;
class TransmitterDialog;
class UserMessages;

// What the window works with: the tone session it shows, the message boxes and the sound cards to
// choose from.
struct WindowServices {
    ToneSession& session;
    UserMessages& messages;
    SoundCards& soundCards;
};

class MainWindow : public QMainWindow, public SettingsTarget {
    Q_OBJECT
  public:
    explicit MainWindow(const WindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Height of the area below the menu bar that the window is built with: the bottom panel ends at
    // 307 px, and the same 8 px margin as above the top panel keeps the whole content in view with no
    // scroll bar.
    static constexpr int kClientHeight = 315;
    // What the user may type or paste into the recorder; the program's own appends are not limited.
    static constexpr int kRecorderMaxLength = 500;
    // How long after the first show the settings are applied if no activation came first.
    static constexpr int kActivationFallbackMs = 500;

    // Object names of the numbered controls, n from 1.
    static QString ctcssButtonName(int n); // "ButtonCTCSSn"; the second is spelled "buttonCTCSS2"
    static QString presetCheckName(int n); // "CheckBoxDTMFn"
    static QString presetEditName(int n);  // "EditDTMFn"

    ToneSession& session() const { return session_; }
    // The chosen sound card's name, as saved (also while it is missing); empty for the default output.
    const QString& outputDevice() const { return outputDevice_; }

    // ---- Settings ----------------------------------------------------------------------------
    bool settingsFileExisted = false;       // the settings file existed at start-up
    bool settingsApplied = false; // the first activation has read it
    QString settingsDir;          // where the settings file lives (settings/ProgramPlaces.h)
    QStringList helpDirs;         // where the help pages are looked for, in order
    void loadSettings();
    void saveSettings();
    // The desktop session ends: what the close does, the tone stopped and the settings written, without
    // closing the window (connected to the session manager's request to save).
    void sessionEnding();

    // ---- Event handlers ----------------------------------------------------------------------
    // Virtual so that window tests can observe which handler a key, click or shortcut reaches.
    // A press made from code calls the handler itself, which works on a disabled button too.

    // Window life.
    virtual void prepareWindow();
    virtual void applySettingsOnce();
    virtual void prepareToClose(bool& canClose);
    virtual void saveOnClose();

    // Tone selection and Start.
    virtual void toggle();
    virtual void playFreeTone();
    virtual void playBurst();
    virtual void playDtmfKey(int keyIndex); // 1..16, the index of the DTMF key
    virtual void playCtcss(int n);         // 1..50
    virtual void freeToneTextChanged();

    // Levels, channels, correction.
    virtual void leftLevelChanged();
    virtual void rightLevelChanged();
    virtual void channelSwitched(); // both channel boxes
    virtual void correctionChanged();
    void toneLengthChanged();
    void spacingChanged();

    // Recorder, sequence player, presets.
    virtual void recorderKeyTyped(QChar& key); // every character typed into recorderEdit
    virtual void playSequence();
    virtual void clearRecorder();
    virtual void showPresets();
    virtual void hidePresets();
    virtual void playSequencePressed(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                              QPoint pos);
    virtual void stopSequence();
    virtual void stopSequencePressed(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    virtual void stopSequenceReleased(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    virtual void presetTicked(int n); // 1..10
    virtual void presetEdited(int n);    // 1..10

    // Exit and help.
    virtual void exitClicked();
    virtual void exitChosen();
    virtual void openEnglishHelp();
    virtual void openFrenchHelp();
    // Help > About Pelmora: the version, the licence and the libraries with their versions.
    virtual void showAbout();
    // View > Language: "" (the system's), "en" or "fr"; saved as LANGUAGE= and used from the next start.
    virtual void chooseLanguage(const QString& language);
    const QString& language() const { return language_; }

    // Sound card menu: the output the tones go to from the next playback on; empty for the default.
    virtual void chooseSoundCard(const QString& name);

    // File > Transmitter…: the keying method and its timing (app/TransmitterDialog.h), opened window-modal;
    // only one at a time.
    virtual void openTransmitterDialog();

    // View > Live view (Ctrl+L): the waveform and spectrum of what is sent (app/LiveViewWindow.h); one window,
    // raised when it is open already.
    virtual void openLiveView();

    // SettingsTarget: each value goes through its control, so the control's own handler runs.
    void setWindowLeft(int left) override;
    void setWindowTop(int top) override;
    void setWindowHeight(int height) override;
    void setWindowWidth(int width) override;
    void setFreeToneText(const QString& text) override;
    void setToneLength(int ms) override;
    void setSpacing(int ms) override;
    void untickLeft() override;
    void untickRight() override;
    void setLeftLevel(int position) override;
    void setRightLevel(int position) override;
    void setCorrection(int perMille) override;
    void setSelectedPresetNone() override;
    void tickPreset(int n) override;
    void setPresetText(int n, const QString& text) override;
    void setOutputDevice(const QString& name) override;
    void setKeyingMethod(const PttMethod& method) override;
    void setKeyLeadIn(int ms) override;
    void setKeyTail(int ms) override;
    void setKeyTimeout(int s) override;
    void setSelcallStandard(const SelcallStandard& standard) override;
    void setSelcallCall(const QString& digits) override;
    void setSoftEdges(int ms) override;
    void setDcsCode(int code, bool inverted) override;
    void setLanguage(const QString& language) override;
    void setSubTone(const SubToneSetting& setting) override;
    void setSubToneLevel(int db) override;
    void setTurnOff(bool on) override;
    void setCwText(const QString& text) override;
    void setCwWpm(int wpm) override;
    void setCwPitch(int hz) override;
    void setCwAuto(int minutes) override;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab and Shift+Tab: a group of buttons (ButtonGrid) is one stop.
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // MainWindowLayout.cpp: the designed controls, menu, fonts, colours and tab order.
    void createControls();
    void createMenu();
    void createTonePanel();
    void createVolumeGroup();
    void createKeypad();
    void createCtcssGroup();
    void createPresetGroup();
    void createPlaybackPanel();
    void arrangeTabOrder();
    void createGrids();
    // The colours from the palette, light or dark (app/Colours.h); again when the palette changes.
    void applyColours();
    void createLanguageMenu();
    void showLevelNames();
    // MainWindow.cpp
    void connectHandlers();
    void setClientHeight(int height);
    // SessionWiring.cpp: what the window shows of the session.
    void showSession();
    void showLevels();
    void showRecordedKeys(const QString& keys);
    void showPlaying(bool playing);
    void showSequenceRunning(bool running);
    void showSelectedPreset(int n);
    void showPresetPanel(bool shown);
    // Which panel takes the place of the CTCSS grid; the CTCSS grid itself when none.
    enum class Panel { Ctcss, Presets, Selcall, Dcs, SubTone, Cw };
    void showPanel(Panel panel);
    // SignallingMenu.cpp: the selective call, DCS, sub-tone and CW identification panels and the soft edges.
    void createSignallingMenu();
    void connectSignalling();
    void showSoftEdges();
    void showTransmitterKey(); // the TX indicator: keyed or not, the method in its tooltip
    bool handleRecorderKey(QKeyEvent* event);
    void limitRecorderInput(const QString& edited);
    // NumberedControls.cpp: the steps of prepareWindow that build and place controls.
    void fillCtcssButtons();
    void layoutCtcssGrid();
    void fillPresetTables();
    void createDbScale();

    void keepOnScreen();
    void openHelp(const QString& page);
    // SoundCardMenu.cpp
    void connectSoundCardMenu();
    void fillSoundCardMenu();
    void applySoundCard();
    void checkSavedSoundCard();
    // MainWindowLifecycle.cpp: the keying as the settings file holds it.
    struct KeyingSettings {
        PttMethod method;
        int leadInMs = TransmitterKey::kDefaultLeadInMs;
        int tailMs = TransmitterKey::kDefaultTailMs;
        int timeoutS = TransmitterKey::kDefaultTimeoutS;
    };
    KeyingSettings keyingSettings() const; // the session's when it has a keying line, else as read
    void applyKeyingSettings(const KeyingSettings& settings);

    // Every control, built by MainWindowLayout.cpp and NumberedControls.cpp, which give each its Qt object
    // name (the names tests and the accessibility tree address the controls by).
    struct Controls {
        // ---- Menu --------------------------------------------------------------------------------
        QMenuBar* mainMenu = nullptr;
        QMenu* fileMenu = nullptr;
        QAction* transmitterAction = nullptr; // Ctrl+T; disabled without a keying line
        QAction* exitAction = nullptr;
        QLabel* txIndicator = nullptr;         // the menu bar's corner: the transmitter keyed
        QMenu* sequenceMenu = nullptr;
        QAction* replaySequenceAction = nullptr;    // Ctrl+R
        QAction* clearSequenceAction = nullptr; // Ctrl+X
        QAction* showPresetsAction = nullptr;        // Ctrl+S
        QMenu* signallingMenu = nullptr;
        QAction* selcallAction = nullptr;            // Ctrl+K: the selective call panel
        QAction* dcsAction = nullptr;                // Ctrl+D: the DCS panel
        QAction* subToneAction = nullptr;            // Ctrl+U: the sub-tone panel
        QAction* cwAction = nullptr;                 // Ctrl+I: the CW identification panel
        QMenu* softEdgesMenu = nullptr;
        QActionGroup* softEdgesGroup = nullptr;      // Off, 1 ms .. 10 ms; the action's data is the ms
        QMenu* soundCardMenu = nullptr;              // filled with the outputs each time it opens
        QActionGroup* soundCardGroup = nullptr;      // its entries, one checked
        QAction* defaultOutputAction = nullptr;
        QAction* soundCardSeparator = nullptr;       // the outputs by name follow it
        QMenu* viewMenu = nullptr;
        QAction* liveViewAction = nullptr;           // Ctrl+L
        QMenu* helpMenu = nullptr;
        QAction* englishHelpAction = nullptr;
        QAction* frenchHelpAction = nullptr;
        QAction* aboutAction = nullptr;
        QMenu* languageMenu = nullptr;
        QActionGroup* languageGroup = nullptr; // System, English, Français; the action's data is the code

        // ---- Client area: a scroll area whose content holds the two panels ------------------------
        QScrollArea* clientArea = nullptr;
        QWidget* clientContent = nullptr;
        QFrame* tonePanel = nullptr;
        QFrame* playbackPanel = nullptr;

        // ---- tonePanel ------------------------------------------------------------------------------
        QLineEdit* freeToneEdit = nullptr;
        QLabel* hertzLabel = nullptr;
        QPushButton* freeToneButton = nullptr;
        QFrame* freeToneSeparator = nullptr;
        QLabel* dtmfLabel = nullptr;
        QFrame* keypadPanel = nullptr;
        QLineEdit* recorderEdit = nullptr;
        QGroupBox* levelGroup = nullptr;
        QLabel* repeaterToneLabel = nullptr;
        QPushButton* burstButton = nullptr;
        QLabel* toneLengthLabel = nullptr;
        SpinEdit* toneLengthEdit = nullptr;
        QLabel* continuousToneHint = nullptr;
        QLabel* spacingLabel = nullptr;
        SpinEdit* spacingEdit = nullptr;
        QGroupBox* ctcssPanel = nullptr;
        QGroupBox* presetPanel = nullptr;
        SelcallPanel* selcallPanel = nullptr; // in the CTCSS grid's place, as the presets
        DcsPanel* dcsPanel = nullptr;         // there too
        SubTonePanel* subTonePanel = nullptr; // there too
        CwPanel* cwPanel = nullptr;           // there too

        // ---- levelGroup ----------------------------------------------------------------------
        QSlider* leftLevelSlider = nullptr; // position 0 (0 dB) at the top
        QSlider* rightLevelSlider = nullptr;
        QLabel* decibelLabel = nullptr;
        QLabel* leftLevelLabel = nullptr;
        QLabel* rightLevelLabel = nullptr;
        QCheckBox* leftChannelCheck = nullptr;
        QCheckBox* rightChannelCheck = nullptr;

        // ---- Keypad on keypadPanel -------------------------------------------------------------
        // keypadButtons[k] is the button of DTMF key index k (1..16); [0] is unused.
        std::array<QPushButton*, 17> keypadButtons{};

        // ---- Numbered controls, 1-based ([0] unused), filled by prepareWindow ------------------------
        std::array<QPushButton*, 51> ctcssButtons{}; // ButtonCTCSS1..50 ("buttonCTCSS2" for 2)
        std::array<QCheckBox*, 11> presetChecks{};   // CheckBoxDTMF1..10
        std::array<QLineEdit*, 11> presetEdits{};    // EditDTMF1..10
        std::array<QLabel*, 6> scaleLabels{};         // 0, -5 .. -25 beside the level bars
        ButtonGrid* keypadGrid = nullptr;             // one Tab stop each, arrow keys inside
        ButtonGrid* ctcssGrid = nullptr;
        ButtonGrid* presetGrid = nullptr;

        // ---- presetPanel ------------------------------------------------------------------------
        QPushButton* closePresetsButton = nullptr;
        QFrame* presetDivider = nullptr;
        QLabel* presetHint = nullptr;

        // ---- playbackPanel ------------------------------------------------------------------------------
        SpinEdit* correctionEdit = nullptr;
        QLabel* correctionLabel = nullptr;
        QPushButton* startButton = nullptr;
        QLabel* ledOffImage = nullptr;
        QLabel* ledOnImage = nullptr;
        QPushButton* playSequenceButton = nullptr;
        QPushButton* stopSequenceButton = nullptr;
        QPlainTextEdit* settingsLineList = nullptr; // hidden line list of the settings file
        QPushButton* exitButton = nullptr;
    };
    Controls ui_;
    ToneSession& session_;
    UserMessages& messages_;
    SoundCards& soundCards_;
    QString outputDevice_;              // the chosen sound card, as saved; empty: the default output
    bool outputDeviceMissing_ = false;  // it was not there at start-up: the default output plays instead
    bool soundCardPending_ = false;     // chosen on the air: handed on once the transmission is over
    // The keying as read from the settings file, kept to be written back when the session has no keying
    // line (with one, the session's transmitter key holds it).
    KeyingSettings keyingKept_;
    QPointer<TransmitterDialog> transmitterDialog_;
    QPointer<LiveViewWindow> liveView_;
    QString recorderTextBeforeEdit_;
    QString language_;                 // as LANGUAGE= holds it: "", "en" or "fr"
    bool applyingColours_ = false;
    bool closeStarted_ = false;      // the window's close path has begun
    bool settingsInstalled_ = false; // a save of this run has put its file in place
    bool settingsUnread_ = false;    // the file was there at start-up but could not be read: kept as it is
    LineEncoding settingsEncoding_ = LineEncoding::Locale; // kept from the file read at start-up
};
