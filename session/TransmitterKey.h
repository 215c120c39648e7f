#pragma once
// The transmitter's key around the playbacks. A playback that wants to start while the key is off asks
// for it and waits: its first sample sounds a lead-in after the key came on. The key is held while the
// session is on the air (a tone, a whole sequence) and released a tail after the last sample has
// sounded; a playback started within the tail keeps it. A transmission that lasts longer than the
// time-out is reported (the session then stops it and the key is released at once), as is a key that
// fails or a port that stops answering.
//
// Times are on the timer service's clock. The lead-in and the tail are counted from the sound itself:
// the session gives the earliest a first sample may leave the device after its edge, and the latest
// a last sample may.
#include "audio/engine/SoundEngine.h"

#include <QObject>
#include <QString>

class KeyingLine;
class PrecisionTimer;
class TimerService;

class TransmitterKey : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultLeadInMs = 200;
    static constexpr int kDefaultTailMs = 100;
    static constexpr int kDefaultTimeoutS = 180;
    static constexpr int kMaxLeadInMs = 2000;
    static constexpr int kMaxTailMs = 2000;
    static constexpr int kMaxTimeoutS = 86400;

    TransmitterKey(KeyingLine& line, TimerService& timers, QObject* parent = nullptr);

    KeyingLine& line() const { return line_; }
    bool keys() const;       // a keying method is set
    bool keyed() const { return state_ == State::On || state_ == State::Releasing; } // the key is on
    bool waitingToStart() const { return startWaiting_; }

    void setLeadInMs(int ms) { leadInMs_ = ms; }
    void setTailMs(int ms) { tailMs_ = ms; }
    void setTimeoutS(int s) { timeoutS_ = s; } // 0: none
    int leadInMs() const { return leadInMs_; }
    int tailMs() const { return tailMs_; }
    int timeoutS() const { return timeoutS_; }

    // A playback wants its first sample at `startAt`. True when the key is on: `startAt` is then moved
    // to at least the lead-in after the key came on (and a release waiting out its tail is called off).
    // False when the key was asked for: readyToStart or failed follows.
    bool readyFor(EdgeNs& startAt, EdgeNs leastSoundDelayNs);
    // The start that waits for the key is not wanted any more (stopped before it sounded).
    void cancelStart();
    // The transmission ended with a sample that leaves the device at `lastSoundNs`: release a tail after.
    void releaseAfter(EdgeNs lastSoundNs);
    // Release at once (the time-out, a failure, the program closing).
    void releaseNow();

signals:
    void readyToStart();           // the key awaited by readyFor is on: start now
    void failed(const QString& text); // the key could not be set or was lost; the text names the method
    void timedOut();
    void keyedChanged(bool keyed);

private:
    enum class State { Off, KeyingOn, On, Releasing };
    void keyAnswered(bool on, bool ok, EdgeNs atNs, const QString& error);
    void lost(const QString& error);
    void requestOff();
    void setState(State state);
    void fail(const QString& error);

    KeyingLine& line_;
    TimerService& clock_;
    PrecisionTimer* tailTimer_ = nullptr;
    PrecisionTimer* timeoutTimer_ = nullptr;
    int leadInMs_ = kDefaultLeadInMs;
    int tailMs_ = kDefaultTailMs;
    int timeoutS_ = kDefaultTimeoutS;
    State state_ = State::Off;
    EdgeNs keyedAtNs_ = 0;
    bool startWaiting_ = false;    // a playback waits for the key
    bool releaseWhenOn_ = false;   // released while the key was still being asked for
    bool keyAfterRelease_ = false; // a start came while the release was under way
    bool failureReported_ = false; // one message per failure, until the key works again
};
