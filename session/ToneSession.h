#pragma once
// The one front door to the tones. The session holds what the user chose (the free tone's text, the
// burst, a CTCSS tone, a DCS code or a DTMF key), the levels and channel switches, tone length, spacing and clock
// correction, the keys last played and the ten presets. Its slots say what the user wants; its signals say
// what changed, so a window (or any other front end) only shows the state and passes the user's actions on.
// Every rule of playing lives here: the Start/Stop toggle and its guards, the tone length and the spacing
// after it, the restart after a level change, the sequence player and its messages.
//
// How it plays: every start builds a whole playback (audio/engine/Playback.h) — a tone for its length and
// the spacing after it, a sequence's keys with their spacings, a call — and hands it to the sound engine,
// whose sound thread renders it. So every timed edge lands on its frame, whatever this thread is doing, and
// a press takes effect at the next frame the sound thread renders. The session never waits: it is a state
// machine that reacts to what the engine reports (a step sounds, a step ended, the playback is over) and
// to what the stream reports (ready, failed, lost). A start while a stop is still under way is dropped.
//
// On the air: a tone sounds, a sequence runs (its keys and the spacings between them), or a start waits for
// the sound stream or the transmitter's key. The spacing after a single tone is not on the air, but no
// press counts during it. onAirChanged reports every change of that one state.
//
// Keying (with a keying line whose method is set): nothing is keyed before the sound stream is ready; a
// playback starts only once the key is on, its first sample a lead-in after it (silence at the playback's
// head); the key is released a tail after the last sample has sounded (TransmitterKey). A key that fails or
// is lost, a stream that is lost, or a transmission past the time-out stops everything and is reported once.
#include "audio/device/SoundStream.h"
#include "audio/engine/SoundEngine.h"
#include "audio/SubToneMix.h"
#include "tones/MorseCode.h"
#include "tones/SelcallStandards.h"
#include "tones/SubToneSetting.h"
#include "tones/ToneSelection.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

struct ResolvedTone;
struct PttMethod;
class KeyingLine;
class TransmitterKey;
class QSocketNotifier;
class QTimer;
class TimerService;
class UserMessages;

// What a session works with: the sound stream (and its engine), the millisecond timers, the message boxes
// and, when the transmitter is keyed by the program, its keying line.
struct SessionServices {
    SoundStream& stream;
    TimerService& timers;
    UserMessages& messages;
    KeyingLine* keying = nullptr;
};

class ToneSession : public QObject, private SoundEngineListener, private SoundStreamListener {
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
    const QString& keysLeft() const { return sequenceLeft_; } // of the running sequence, not yet sounding
    bool onAir() const { return onAir_; }
    // A signal sounds (between a step's start and its end, as the engine reported them).
    bool playing() const { return sounding_; }
    // A playback was handed to the engine and has not been reported over (its spacing included).
    bool busy() const { return activeId_ != 0; }
    const SelcallStandard& selcallStandard() const { return *selcallStandard_; }
    const QString& selcallDigits() const { return selcallDigits_; } // the call to send: 0 to 16 digits
    int selcallPreamble() const { return selcallPreambleMs_; }      // ms added to the call's first tone
    const SubToneSetting& subTone() const { return subTone_; }      // under every signal; none by default
    int subToneLevel() const { return subToneLevelDb_; }            // dB below a single tone
    bool turnOff() const { return turnOff_; }                       // squelch-tail turn-off at the end
    // CW identification: its text (empty: none), speed in words per minute and pitch in Hz, and how many
    // minutes after the last one it follows a transmission by itself (0: never).
    const QString& cwText() const { return cwText_; }
    int cwWpm() const { return cwWpm_; }
    int cwPitch() const { return cwPitchHz_; }
    int cwAutoMinutes() const { return cwAutoMinutes_; }
    // An identification is on the air or waits to be: the one Send started, or the automatic one once it sounds.
    bool identifying() const { return identifying_; }
    // When the last identification was sent whole, on the timer service's clock; empty before the first.
    std::optional<EdgeNs> lastIdentificationNs() const { return lastIdentificationNs_; }
    // The automatic identification is on, has a text, and none was sent whole in the last cwAutoMinutes.
    bool identificationDue() const;
    int softEdges() const { return softEdgeMs_; } // ms of each tone's rise and fall; 0 off
    int dcsCode() const { return dcsCode_; }       // the DCS code last chosen (23 for 023)
    bool dcsInverted() const { return dcsInverted_; }
    bool waitingForKey() const { return waiting_ == Waiting::Key; }
    bool waitingForStream() const { return waiting_ == Waiting::Stream; }
    TransmitterKey* transmitterKey() const { return transmitterKey_; } // null without a keying line
    bool closing() const { return closing_; }
    // When the last sample of the last playback leaves the sound card (0 before any).
    EdgeNs lastSoundNs() const { return lastSoundNs_; }

    SoundStream& stream() { return stream_; }
    QTimer* levelApplyTimer() const { return levelApplyTimer_; }
    // The last quarter second the engine rendered, for the live view.
    const RenderedSignalTap& renderedSignal();
    // Hands what the sound thread reported to the session now (it also comes by itself through the event loop).
    void deliverSoundEvents();

public slots:
    // ---- Playing ---------------------------------------------------------------------------------
    virtual void toggle(); // Start, or Stop when a tone plays
    void playFreeTone();
    void playBurst();
    void playCtcss(int n);       // 1..50
    void playDcs(int code, bool inverted); // a standard DCS code (23 for 023), normal or inverted; played like a CTCSS tone
    void playDtmfKey(int key);   // 1..16
    // Sends the five-tone call (selcallDigits in the chosen standard) as one transmission, or stops the
    // one on the air. The tone length does not apply inside a call; the spacing follows it.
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
    // The call's first tone lengthened by `ms` (0 to kMaxSelcallPreambleMs; a value outside changes nothing).
    void setSelcallPreamble(int ms);
    // A CTCSS tone or DCS code under every signal of a transmission from the next one on (none: off), its level
    // in dB below a single tone (0 to 30; a value outside changes nothing), and the squelch-tail turn-off.
    // A CTCSS or DCS tone that is itself the signal has no sub-tone under it.
    void setSubTone(const SubToneSetting& setting);
    void setSubToneLevel(int db);
    void setTurnOff(bool on);
    // The identification's text: the characters CW can send and spaces are kept, in upper case, at most
    // kMaxCwTextLength; its speed (kMinCwWpm..kMaxCwWpm), pitch (kMinCwPitchHz..kMaxCwPitchHz) and the
    // automatic identification's minutes (0..kMaxCwAutoMinutes; 0 off). A value outside changes nothing.
    void setCwText(const QString& text);
    void setCwWpm(int wpm);
    void setCwPitch(int hz);
    void setCwAutoMinutes(int minutes);
    // Sends the identification as a transmission of its own (under the sub-tone, with the turn-off), or stops
    // what is on the air, as Start does.
    void playCw();
    // Plays `steps` (a whole transmission, as TransmissionSteps builds it) as one playback, its sub-tone the
    // session's; nothing while something is on the air.
    void playTransmission(std::vector<PlaybackStep> steps);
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
    // Ends a running sequence and the tone and releases the key at once; afterwards nothing starts. It
    // returns at once: nothing waits for the sound system.
    void shutdown();
    // The shutdown was for a desktop session's end that was cancelled: tones may start again.
    void resume() { closing_ = false; }

signals:
    void freeToneTextChanged(const QString& text);
    void levelsChanged(); // levels or channel switches
    void recordedKeysChanged(const QString& keys);
    void presetTextChanged(int n, const QString& text);
    void presetSelected(int n);
    void selcallChanged(); // the standard, the digits or the preamble
    void dcsChanged();     // the DCS code or its polarity
    void subToneChanged(); // the sub-tone, its level or the turn-off
    void cwChanged();      // the identification's text, speed, pitch or automatic minutes
    void identifyingChanged(bool identifying);
    void playbackStarting();            // a playback was handed over: the free tone is fixed while it plays
    void playingChanged(bool playing);  // a signal began (true) or ended (false) to sound
    void sequenceRunningChanged(bool running);
    void onAirChanged(bool onAir);
    void transmitterKeyedChanged(bool keyed);
    void keyingMethodChanged();
    // The playback handed over last is over, its spacing included; `soundsAtNs` is when its end leaves
    // the sound card.
    void transmissionEnded(EdgeNs soundsAtNs);

private:
    enum class Waiting { Nothing, Stream, Key };

    // SoundEngineListener
    void stepStarted(std::uint32_t playback, int step, EdgeNs soundsAtNs) override;
    void stepEnded(std::uint32_t playback, int step, EdgeNs soundsAtNs) override;
    void playbackEnded(std::uint32_t playback, EdgeNs soundsAtNs) override;
    // SoundStreamListener
    void streamReady() override;
    void streamFailed(StreamError error, const QString& detail) override;

    std::optional<ResolvedTone> resolveTone() const;
    // The levels of a playback, with the session's sub-tone mixed in when `withSubTone`.
    PlaybackLevels currentLevels(bool withSubTone = false) const;
    // The sub-tone under `steps` and the turn-off after them, as the session's settings say; `squelchHz` is
    // the CTCSS tone that is the signal (0 for none), `squelchSignal` whether the signal is CTCSS or DCS.
    void endTransmission(std::vector<PlaybackStep>& steps, bool squelchSignal, double squelchHz) const;
    // The playback of what Start plays now, with the spacing after a timed tone; null when there is nothing
    // to play.
    std::unique_ptr<Playback> buildTonePlayback();
    std::unique_ptr<Playback> buildSequencePlayback(const QString& keys);
    // SessionIdentification.cpp: the identification's steps (empty when its text has nothing to send), the
    // playback of it alone (after a word's gap when it follows a signal), and what a Stop or the end of a step
    // means for it.
    std::vector<PlaybackStep> identificationSteps() const;
    std::unique_ptr<Playback> buildIdentificationPlayback(bool afterSignal);
    void setIdentifying(bool identifying);
    void identificationStepStarted(int step);
    void identificationStepEnded(int step);
    // After a playback the user stopped: the identification that is due follows at once (the key held). True
    // when it was handed over.
    bool identifyAfterStop();
    // Start's and Send's common part: a click while something is on the air or waits ends it. True when
    // the click was taken so.
    bool stopInsteadOfStart();
    std::unique_ptr<Playback> newPlayback(std::uint32_t id, bool withSubTone = false);
    // Hands `playback` over once the stream is ready and the key is on.
    void startPlayback(std::unique_ptr<Playback> playback);
    void proceed();                    // the next thing the waiting playback needs, or its start
    void stopActive();                 // the playback on the air ends at the next frame
    void dropWaiting();                // a playback waiting for the stream or the key never sounds
    void endEverything();              // the sequence, a waiting start and the playback on the air
    void updateLevels();
    void restartIfPlaying();
    void setSequenceRunning(bool running);
    void setSounding(bool sounding);
    void updateOnAir();
    // Keying (SessionKeying.cpp).
    void createTransmitterKey(KeyingLine* line, TimerService& timers);
    void keyReady();
    void stopTransmission(const QString& message);
    void startNextSequence();

    UserMessages& messages_;
    TimerService& clock_;
    SoundStream& stream_;
    SoundEngine& engine_;
    QSocketNotifier* soundEvents_ = nullptr;
    TransmitterKey* transmitterKey_ = nullptr;
    QTimer* levelApplyTimer_ = nullptr; // level check, 1 s after the first change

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
    int selcallPreambleMs_ = 0;
    SubToneSetting subTone_;
    int subToneLevelDb_ = kDefaultSubToneLevelDb;
    bool turnOff_ = false;
    QString cwText_;
    int cwWpm_ = kDefaultCwWpm;
    int cwPitchHz_ = kDefaultCwPitchHz;
    int cwAutoMinutes_ = kDefaultCwAutoMinutes;
    std::optional<EdgeNs> lastIdentificationNs_;
    bool identifying_ = false;
    int identificationLastStep_ = -1; // the active playback's last identification step; -1: it has none
    bool identificationStarted_ = false; // its identification has begun to sound
    bool cutShort_ = false;              // the user stopped it, or the sequence it plays
    int softEdgeMs_ = 0;
    int dcsCode_ = 23;
    bool dcsInverted_ = false;
    QString recordedKeys_;
    std::array<QString, kPresetCount + 1> presetTexts_; // [0] unused
    int selectedPreset_ = 0;
    bool presetsShown_ = true;
    QString sequenceLeft_; // keys of the running sequence not yet sounding
    bool sequenceRunning_ = false;
    bool onAir_ = false;
    bool closing_ = false;

    std::uint32_t nextId_ = 1;
    // The playback on the air: handed to the engine, not yet reported over. 0: none.
    std::uint32_t activeId_ = 0;
    std::vector<PlaybackStep> activeSteps_; // its steps, to build it anew at new levels
    std::int64_t activeLeadIn_ = 0;
    bool stopAsked_ = false;     // a stop of the active playback is under way: starts are dropped
    bool sounding_ = false;      // a signal step of it sounds
    bool afterLastSignal_ = false; // only its trailing spacing is left: off the air, presses do not count
    int lastSignalStep_ = -1;
    bool isCall_ = false;        // the active playback is a five-tone call (no level restart)
    std::unique_ptr<Playback> waitingPlayback_; // waits for the stream or the key
    Waiting waiting_ = Waiting::Nothing;
    std::unique_ptr<Playback> queuedSequence_; // a sequence asked for while a playback was on the air
    QString queuedSequenceKeys_;
    bool activeIsSequence_ = false;
    bool reportOpenFailure_ = false; // the stream's failure is told (it is not for the quiet opening at start)
    EdgeNs lastSoundNs_ = 0;
    PlaybackLevels activeLevels_; // what the playback on the air sounds at
    // Sine tables for the levels last played, made once per level and copied into every playback.
    SignalGenerator levelTables_;
};
