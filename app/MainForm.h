#pragma once
// The main window: every control of the program, its fixed-pixel layout, its keyboard rules and the
// event handlers that the controls call. Layout lives in MainFormLayout.cpp and GeneratedControls.cpp;
// window events and the panel switching in MainForm.cpp; the tone handlers elsewhere.
#include "audio/WaveEngine.h"
#include "audio/WaveEngineHost.h"
#include "control/ToneCatalogue.h"
#include "settings/LineList.h"
#include "settings/SettingsReader.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <array>

class QAction;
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
class QTimer;
class SpinEdit;
class TMMTimer;
class TimerService;
class UserMessages;
class WaveOutDevice;

// What the window works with: the sound device, the millisecond timers and the message boxes.
struct FormServices {
    WaveOutDevice& device;
    TimerService& timers;
    UserMessages& messages;
};

class TForm1 : public QMainWindow, public WaveEngineHost, public SettingsTarget {
    Q_OBJECT
  public:
    explicit TForm1(const FormServices& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // Height of the area below the menu bar that the window is built with: the bottom panel ends at
    // 307 px, and the same 8 px margin as above the top panel keeps the whole content in view with no
    // scroll bar.
    static constexpr int kClientHeight = 315;
    // What the user may type or paste into the recorder; the program's own appends are not limited.
    static constexpr int kRecorderMaxLength = 500;
    // How long after the first show the settings are applied if no activation came first.
    static constexpr int kActivationFallbackMs = 500;

    // Object names of the numbered controls, n from 1.
    static QString CtcssButtonName(int n); // "ButtonCTCSSn"; the second is spelled "buttonCTCSS2"
    static QString PresetCheckName(int n); // "CheckBoxDTMFn"
    static QString PresetEditName(int n);  // "EditDTMFn"

    // ---- Menu --------------------------------------------------------------------------------
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* MenuDTMFSequence = nullptr;
    QAction* MenuReplaylastDTMF = nullptr;    // Ctrl+R
    QAction* MenuClearLastSequence = nullptr; // Ctrl+X
    QAction* MenuPresetDTMF = nullptr;        // Ctrl+S
    QMenu* menuhelp = nullptr;
    QAction* menuhelpen = nullptr;
    QAction* menuhelpfr = nullptr;

    // ---- Client area: a scroll area whose content holds the two panels ------------------------
    QScrollArea* ClientArea = nullptr;
    QWidget* ClientContent = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;

    // ---- Panel1 ------------------------------------------------------------------------------
    QLineEdit* edtF1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* ButtonTone = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* PanelClavier = nullptr;
    QLineEdit* EditDTMF = nullptr;
    QGroupBox* GroupBoxVolume = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* ButtonTone1750 = nullptr;
    QLabel* LabelDuree = nullptr;
    SpinEdit* SpinEditDuree = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* LabelSpace = nullptr;
    SpinEdit* SpinEditSpacing = nullptr;
    QGroupBox* GroupBoxCTCSS = nullptr;
    QGroupBox* GroupBoxDTMF = nullptr;

    // ---- GroupBoxVolume ----------------------------------------------------------------------
    QSlider* tkbLeftLevel = nullptr; // position 0 (0 dB) at the top
    QSlider* tkbRightLevel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblLeftLevel = nullptr;
    QLabel* lblRightLevel = nullptr;
    QCheckBox* chkLeft = nullptr;
    QCheckBox* chkRight = nullptr;

    // ---- Keypad on PanelClavier --------------------------------------------------------------
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* ButtonA = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* ButtonB = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* ButtonC = nullptr;
    QPushButton* ButtonE = nullptr; // "*"
    QPushButton* Button0 = nullptr;
    QPushButton* ButtonF = nullptr; // "#"
    QPushButton* ButtonD = nullptr;
    // KeypadButtons[k] is the button of DTMF key index k (1..16); [0] is unused.
    std::array<QPushButton*, 17> KeypadButtons{};

    // ---- Numbered controls, 1-based ([0] unused), filled by FormCreate ------------------------
    std::array<QPushButton*, 51> CtcssButtons{}; // ButtonCTCSS1..50 ("buttonCTCSS2" for 2)
    std::array<QCheckBox*, 11> PresetChecks{};   // CheckBoxDTMF1..10
    std::array<QLineEdit*, 11> PresetEdits{};    // EditDTMF1..10

    // ---- GroupBoxDTMF ------------------------------------------------------------------------
    QPushButton* BitBtnCloseDTMF = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* Label6 = nullptr;

    // ---- Panel2 ------------------------------------------------------------------------------
    SpinEdit* SpinEditCorrection = nullptr;
    QLabel* LabelCorrection = nullptr;
    QPushButton* btnStart = nullptr;
    QLabel* ImageLedOFF = nullptr;
    QLabel* ImageLEDON = nullptr;
    QPushButton* BitBtnStartSequence = nullptr;
    QPushButton* BitBtnStopSequence = nullptr;
    QPlainTextEdit* MemoFile = nullptr; // hidden line list of the settings file
    QPushButton* btnExit = nullptr;

    // ---- Components --------------------------------------------------------------------------
    QTimer* Timer1 = nullptr; // level check: 1000 ms, off
    TMMTimer* MMTimerDuree = nullptr;   // tone length, one-shot
    TMMTimer* MMTimerSpacing = nullptr; // spacing after a timed tone, one-shot

    // ---- Tone state --------------------------------------------------------------------------
    UserMessages& messages;
    WaveEngine engine;
    int TypeTone = 0;     // 0 free tone, 1..50 CTCSS index, 1750 the burst
    int DtmfKeyIndex = 0; // 0 none, 1..16 a DTMF key (wins over TypeTone)
    static constexpr int kPresetCount = 10;
    int SelectedPreset = 0; // 0 none, 1..10
    QString SequenceText;   // keys of the running sequence not yet handed over
    QChar SequenceKey;

    // ---- Settings ----------------------------------------------------------------------------
    bool IniExists = false;       // the settings file existed at start-up
    bool SettingsApplied = false; // the first activation has read it
    QString SettingsDir;          // where the settings file lives: the program's directory
    void LoadSettings();
    void SaveSettings();
    // The desktop session ends: what the close does, the tone stopped and the settings written, without
    // closing the window (connected to the session manager's request to save).
    void SessionEnding();

    // ---- Event handlers ----------------------------------------------------------------------
    // Virtual so that window tests can observe which handler a key, click or shortcut reaches.
    // A press made from code calls the handler itself, which works on a disabled button too.

    // Window life.
    virtual void FormCreate();
    virtual void FormActivate();
    virtual void FormCloseQuery(bool& canClose);
    virtual void FormClose();
    virtual void FormDestroy();

    // Tone selection and Start.
    virtual void btnStartClick();
    virtual void ButtonToneClick();
    virtual void ButtonTone1750Click();
    virtual void KeypadClick(int keyIndex); // 1..16, the index of the DTMF key
    virtual void CtcssClick(int n);         // 1..50
    virtual void edtF1Change();
    void Button1Click() { KeypadClick(1); }
    void Button2Click() { KeypadClick(2); }
    void Button3Click() { KeypadClick(3); }
    void ButtonAClick() { KeypadClick(4); }
    void Button4Click() { KeypadClick(5); }
    void Button5Click() { KeypadClick(6); }
    void Button6Click() { KeypadClick(7); }
    void ButtonBClick() { KeypadClick(8); }
    void Button7Click() { KeypadClick(9); }
    void Button8Click() { KeypadClick(10); }
    void Button9Click() { KeypadClick(11); }
    void ButtonCClick() { KeypadClick(12); }
    void ButtonEClick() { KeypadClick(13); }
    void Button0Click() { KeypadClick(14); }
    void ButtonFClick() { KeypadClick(15); }
    void ButtonDClick() { KeypadClick(16); }

    // Levels, channels, correction.
    virtual void tkbLeftLevelChange();
    virtual void tkbRightLevelChange();
    virtual void chkLeftClick(); // both channel boxes
    virtual void Timer1Timer();
    virtual void SpinEditCorrectionChange();

    // Tone length and spacing.
    virtual void MMTimerDureeTimer();
    virtual void MMTimerSpacingTimer();

    // Recorder, sequence player, presets.
    virtual void EditDTMFKeyPress(QChar& key); // every character typed into EditDTMF
    virtual void MenuReplaylastDTMFClick();
    virtual void MenuClearLastSequenceClick();
    virtual void MenuPresetDTMFClick();
    virtual void BitBtnCloseDTMFClick();
    virtual void BitBtnStartSequenceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                              QPoint pos);
    virtual void BitBtnStopSequenceClick();
    virtual void BitBtnStopSequenceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    virtual void BitBtnStopSequenceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    virtual void CheckBoxDTMFClick(int n); // 1..10
    virtual void EditDTMFChange(int n);    // 1..10

    // Exit and help.
    virtual void btnExitClick();
    virtual void Exit1Click();
    virtual void menuhelpenClick();
    virtual void menuhelpfrClick();

    // Steps of FormCreate that belong to the audio and level code.
    void AllocateAudio();
    void UpdateLevels();
    void RestartIfRunning();
    void SelectPreset(int n);
    void FilterPreset(int n);

    // WaveEngineHost
    std::optional<ResolvedTone> ResolveTone() override;
    int SelectedDtmfKey() const override;
    void RecordKey(int key_index) override;
    void PlaybackOpening() override;
    void PlaybackOpened() override;
    void PlaybackClosed() override;
    void ShowWarning(const QString& text) override;
    void ShowPlainMessage(const QString& text) override;
    void WaitForEvents() override;

    // SettingsTarget: each value goes through its control, so the control's own handler runs.
    void SetWindowLeft(int left) override;
    void SetWindowTop(int top) override;
    void SetWindowHeight(int height) override;
    void SetWindowWidth(int width) override;
    void SetFreeToneText(const QString& text) override;
    void SetToneLength(int ms) override;
    void SetSpacing(int ms) override;
    void UntickLeft() override;
    void UntickRight() override;
    void SetLeftLevel(int position) override;
    void SetRightLevel(int position) override;
    void SetCorrection(int per_mille) override;
    void SetSelectedPresetNone() override;
    void TickPreset(int n) override;
    void SetPresetText(int n, const QString& text) override;

    // True once the window is closing: a running sequence ends, nothing new starts.
    bool Closing() const override { return closing_; }

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // MainFormLayout.cpp: the designed controls, menu, fonts, colours and tab order.
    void CreateControls();
    void CreateMenu();
    void CreatePanel1();
    void CreateVolumeGroup();
    void CreateKeypad();
    void CreateCtcssGroup();
    void CreatePresetGroup();
    void CreatePanel2();
    void SetTabOrder();
    // MainForm.cpp
    void ConnectHandlers();
    void CreateTimers(TimerService& timers);
    void SetClientHeight(int height);
    bool HandleRecorderKey(QKeyEvent* event);
    void LimitRecorderInput(const QString& edited);
    // GeneratedControls.cpp: the steps of FormCreate that build and place controls.
    void FillCtcssButtons();
    void LayoutCtcssGrid();
    void FillPresetTables();
    void CreateDbScale();

    bool ReadyForNextKey() const;
    void KeepOnScreen();

    QString recorder_text_before_edit_;
    bool closing_ = false;
    bool close_started_ = false;      // the window's close path has begun
    bool settings_installed_ = false; // a save of this run has put its file in place
    bool settings_unread_ = false;    // the file was there at start-up but could not be read: kept as it is
    // A level change's restart waits for the device to close before it opens it again. A stop asked
    // for meanwhile (Start pressed, the tone length elapsed, the window or the session closing) clears
    // this, and the restart then opens nothing.
    bool restart_pending_ = false;
    LineEncoding settings_encoding_ = LineEncoding::Locale; // kept from the file read at start-up
};
