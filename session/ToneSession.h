#pragma once
// The one front door to the tones. The session holds what the user chose (the free tone's text, the
// burst, a CTCSS tone, a DCS code or a DTMF key), the levels and channel switches, tone length, spacing and clock
// correction, the keys last played, the ten presets, the three timers and the output engine. Its slots
// say what the user wants; its signals say what changed, so a window (or any other front end) only
// shows the state and passes the user's actions on. Every rule of playing lives here: the Start/Stop
// toggle and its guards, the tone length and the spacing after it, the restart after a level change,
// the sequence player and its messages.
//
// Timing: every timed edge goes to the sound device with its due time, not the time its timer happened to
// fire: a timed tone ends exactly its length after its first sample, and the next key of a sequence
// starts exactly the spacing after the previous tone's end. The timers only drive the logic. Edges the
// user makes (Start, Stop, a key) are placed at the moment of the call.
//
// On the air: a tone's device is open (also while a level change closes and reopens it), a sequence
// runs (its keys and the spacings between them), or a tone waits for the transmitter's key.
// onAirChanged reports every change of that one state.
//
// Keying (with a keying line whose method is set): a playback starts only once the key is on, a
// lead-in after it; the key is released a tail after the last sample once the session is off the air
// (TransmitterKey). A key that fails or is lost, or a transmission past the time-out, stops the tone
// and the sequence and is reported once. A start waiting for the key counts as a playing tone: a click
// cancels it, a typed key is dropped, the sequence player waits.
//
// Re-entry. Three waits serve the event loop inside a call, so any slot and any timer may run inside
// another:
//  - the stop wait (ToneOutput::stopTone, until the device reports its close), reached from toggle, a
//    level restart, playSequence's question and shutdown. Inside it `output().playing` is already false
//    and a start is dropped (ToneOutput::stopping()). A level restart is pending while it waits: toggle,
//    the tone length elapsing or shutdown inside that wait is a stop, and the restart opens nothing;
//  - the sequence player between its keys (playSequence). It hands over its next key only when nothing
//    plays, the device is closed and neither the length nor the spacing timer runs; it ends when its
//    keys are gone (stopSequence) or the session shuts down;
//  - shutdown's wait for the device to close.
// Modal messages (UserMessages) are a fourth. Once shutdown began (closing()), nothing starts a tone,
// also not code that was waiting while it ran.
#include "audio/ToneOutput.h"
#include "audio/ToneOutputHost.h"
#include "tones/SelcallStandards.h"
#include "tones/ToneSelection.h"

#include <QObject>
#include <QString>

#include <array>

class AudioOutputDevice;
struct PttMethod;
class KeyingLine;
class PrecisionTimer;
class TransmitterKey;
class QTimer;
class TimerService;
class UserMessages;

// What a session works with: the sound device, the millisecond timers, the message boxes and, when the
// transmitter is keyed by the program, its keying line.
struct SessionServices {
    AudioOutputDevice& device;
    TimerService& timers;
    UserMessages& messages;
    KeyingLine* keying = nullptr;
};

class ToneSession : public QObject, public ToneOutputHost {
    Q_OBJECT
public:
    static constexpr int kPresetCount = 10;
    // Values before any setting is applied.
    static constexpr int kDefaultToneLengthMs = 500;
    static constexpr int kDefaultLevel = 6; // dB of attenuation
    static constexpr int kMaxLevel = 26;
    static inline const QString kDefaultFreeToneText = QStringLiteral("1000");
    static inline const QString kDefaultSelcallDigits = QStringLiteral("12345");

    explicit ToneSession(const SessionServices& services, QObject* parent = nullptr);
    ~ToneSession() override;

    // ---- State -----------------------------------------------------------------------------------
    const QString& freeToneText() const { return freeToneText_; }
    // What Start plays: the DTMF key last chosen, else the single tone last chosen.
    ToneSelection selection() const { return dtmfKey_ ? ToneSelection::dtmfKey(dtmfKey_) : singleTone_; }
    ToneSelection singleTone() const { return singleTone_; } // the single tone, call or DCS code last chosen
    int leftLevel() const { return leftLevel_; } // dB of attenuation, 0..26
    int rightLevel() const { return rightLevel_; }
    bool leftOn() const { return leftOn_; }
    bool rightOn() const { return rightOn_; }
    int toneLength() const { return toneLengthMs_; } // ms; 0 plays until stopped
    int spacing() const { return spacingMs_; }       // ms after a timed tone
    int correction() const { return correctionPerMille_; }
    const QString& recordedKeys() const { return recordedKeys_; }
    const QString& presetText(int n) const { return presetTexts_[n]; } // n 1..10
    int selectedPreset() const { return selectedPreset_; }              // 0 none
    bool presetsShown() const { return presetsShown_; }
    bool sequenceRunning() const { return sequenceRunning_; }
    const QString& keysLeft() const { return sequenceLeft_; } // of the running sequence, not yet played
    bool onAir() const { return onAir_; }
    const SelcallStandard& selcallStandard() const { return *selcallStandard_; }
    const QString& selcallDigits() const { return selcallDigits_; } // the call to send: 0 to 16 digits
    int softEdges() const { return softEdgeMs_; } // ms of each tone's rise and fall; 0 off
    int dcsCode() const { return dcsCode_; }       // the DCS code last chosen (23 for 023)
    bool dcsInverted() const { return dcsInverted_; }
    bool waitingForKey() const { return awaitingKey_; }
    TransmitterKey* transmitterKey() const { return transmitterKey_; } // null without a keying line
    bool closing() const override { return closing_; }

    // The engine and the timers, for the tests and benchmarks that drive them.
    ToneOutput& output() { return output_; }
    const ToneOutput& output() const { return output_; }
    PrecisionTimer* toneLengthTimer() const { return toneLengthTimer_; }
    PrecisionTimer* spacingTimer() const { return spacingTimer_; }
    QTimer* levelApplyTimer() const { return levelApplyTimer_; }
    // The last chunk the engine rendered, for the live view.
    const RenderedSignalTap& renderedSignal() const { return output_.renderedSignal(); }

public slots:
    // ---- Playing ---------------------------------------------------------------------------------
    virtual void toggle(); // Start, or Stop when a tone plays
    void playFreeTone();
    void playBurst();
    void playCtcss(int n);       // 1..50
    void playDcs(int code, bool inverted); // a standard DCS code (23 for 023), normal or inverted; played like a CTCSS tone
    void playDtmfKey(int key);   // 1..16
    // Sends the five-tone call (selcallDigits in the chosen standard) as one transmission, or stops the
    // one on the air. The tone length does not apply inside a call; the spacing follows it in a sequence.
    void playSelcall();
    void keyTyped(QChar typed);  // a key character typed: plays its DTMF key unless a tone plays
    virtual void playSequence(); // the selected preset when the presets are shown, else the keys last played
    void stopSequence();         // the keys not yet played are dropped

    // ---- Settings of the tone --------------------------------------------------------------------
    void setFreeToneText(const QString& text); // a text that is no number becomes "1000"
    void setLeftLevel(int position);           // 0..kMaxLevel dB; the two levels move together
    void setRightLevel(int position);
    void setChannels(bool leftOn, bool rightOn);
    void setToneLength(int ms);
    void setSpacing(int ms);
    void setCorrection(int perMille);
    // The call's standard by name (any case; an unknown name changes nothing and returns false) and its
    // digits (only the digits 0-9 of the text are kept, at most 16).
    bool setSelcallStandard(const QString& name);
    // Soft edges of `ms` (1..10) milliseconds from the next playback on; 0 (or a value outside) turns
    // them off, and every sample is then as without them.
    void setSoftEdges(int ms);
    // The DCS code the window offers (a standard code; any other changes nothing).
    void setDcsCode(int code, bool inverted);
    void setSelcallDigits(const QString& text);
    virtual void applyLevels(); // the level check: a changed level restarts a playing tone

    // ---- Keys last played and presets -------------------------------------------------------------
    void setRecordedKeys(const QString& keys);
    void clearRecordedKeys();
    void setPresetText(int n, const QString& text); // keeps only key characters
    void selectPreset(int n);                        // the user ticked preset n
    void deselectPreset(int n);                      // the user unticked preset n
    void setSelectedPreset(int n);                   // from the settings: no signal
    void setPresetsShown(bool shown);                // the preset panel is in view

    // ---- Transmitter keying (with a keying line) ------------------------------------------------------
    // A new method: what is on the air stops first, then the old port is released and the new one opened
    // (and forced to "not keyed"). Nothing happens without a keying line or when the method is the same.
    void setKeyingMethod(const PttMethod& method);
    void setKeyTiming(int leadInMs, int tailMs, int timeoutS); // each limited to its range

    // ---- Life ------------------------------------------------------------------------------------
    // Ends a running sequence and the tone, stops the timers and waits for the device to close;
    // afterwards nothing starts.
    void shutdown();
    // The shutdown was for a desktop session's end that was cancelled: tones may start again.
    void resume() { closing_ = false; }

signals:
    void freeToneTextChanged(const QString& text);
    void levelsChanged(); // levels or channel switches
    void recordedKeysChanged(const QString& keys);
    void presetTextChanged(int n, const QString& text);
    void presetSelected(int n);
    void selcallChanged(); // the standard or the digits
    void dcsChanged();     // the DCS code or its polarity
    void playbackStarting();            // the device was opened: the free tone is fixed while it plays
    void playingChanged(bool playing);  // the device reported open (true) or closed (false)
    void sequenceRunningChanged(bool running);
    void onAirChanged(bool onAir);
    void transmitterKeyedChanged(bool keyed);
    void keyingMethodChanged();

protected:
    virtual void toneLengthElapsed();
    virtual void spacingElapsed();

    // ToneOutputHost
    std::optional<ResolvedTone> resolveTone() override;
    int selectedDtmfKey() const override { return dtmfKey_; }
    void recordKey(int keyIndex) override;
    void playbackOpening() override;
    void playbackOpened() override;
    void playbackClosed() override;
    void showWarning(const QString& text) override;
    void showPlainMessage(const QString& text) override;
    void waitForEvents() override;

private:
    void createTimers(TimerService& timers);
    // Arms a one-shot timer for `dueNs` on the timer service's clock (at least 1 ms from now); like
    // setInterval and setEnabled, it leaves a timer that runs with that interval as it runs.
    void armAt(PrecisionTimer* timer, EdgeNs dueNs);
    void updateLevels();
    void restartIfPlaying();
    bool readyForNextKey() const;
    void setSequenceRunning(bool running);
    void updateOnAir();
    // Keying (SessionKeying.cpp).
    void createTransmitterKey(KeyingLine* line, TimerService& timers);
    void startPlayback(EdgeNs startAt); // through the key when a method is set
    void stopOutput(EdgeNs stopAt);     // the tone's stop, remembered for the key's tail
    void keyReady();
    void stopTransmission(const QString& message);

    UserMessages& messages_;
    TimerService& clock_;
    AudioOutputDevice& device_;
    TransmitterKey* transmitterKey_ = nullptr;
    ToneOutput output_;
    PrecisionTimer* toneLengthTimer_ = nullptr; // tone length, one-shot
    PrecisionTimer* spacingTimer_ = nullptr;    // spacing after a timed tone, one-shot
    QTimer* levelApplyTimer_ = nullptr;         // level check, 1 s after the first change

    QString freeToneText_ = kDefaultFreeToneText;
    // The single tone last chosen stays chosen while a DTMF key plays: with an empty free-tone text,
    // Start then refuses the key too.
    ToneSelection singleTone_;
    int dtmfKey_ = 0; // 0 none, 1..16 (wins over singleTone_)
    int leftLevel_ = kDefaultLevel;
    int rightLevel_ = kDefaultLevel;
    bool leftOn_ = true;
    bool rightOn_ = true;
    int toneLengthMs_ = kDefaultToneLengthMs;
    int spacingMs_ = 0;
    int correctionPerMille_ = 0;
    const SelcallStandard* selcallStandard_ = &kSelcallStandards[0];
    QString selcallDigits_ = kDefaultSelcallDigits;
    int softEdgeMs_ = 0;
    int dcsCode_ = 23;
    bool dcsInverted_ = false;
    QString recordedKeys_;
    std::array<QString, kPresetCount + 1> presetTexts_; // [0] unused
    int selectedPreset_ = 0;
    bool presetsShown_ = true;
    QString sequenceLeft_; // keys of the running sequence not yet handed over
    bool sequenceRunning_ = false;
    bool toneOpen_ = false; // a tone's device is open
    bool onAir_ = false;
    bool closing_ = false;
    // A level change's restart waits for the device to close before it opens it again. A stop asked
    // for meanwhile (Start pressed, the tone length elapsed, shutdown) clears this, and the restart then
    // opens nothing.
    bool restartPending_ = false;
    bool awaitingKey_ = false;      // a start waits for the transmitter's key
    EdgeNs lastStopNs_ = kEdgeNow;  // where the last stop asked for belongs; kEdgeNow when none was asked
    // Due times of the timed edges, on the timer service's clock.
    EdgeNs lengthDueNs_ = 0;               // the end of the timed tone playing
    EdgeNs nextKeyDueNs_ = kEdgeNow;       // the start of a sequence's next key, after the last tone's spacing
    EdgeNs pendingStartNs_ = kEdgeNow;     // where the start toggle is asked for now belongs
    EdgeNs pendingStopNs_ = kEdgeNow;      // where the stop toggle is asked for now belongs
};
