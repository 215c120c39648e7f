#pragma once
// The sound system's output stream, as the session sees it: one stream, kept open, whose sound thread pulls
// every block from the SoundEngine. A backend (PulseAudio through libpulse's asynchronous API; RtAudio for
// ALSA or JACK where no sound server runs; a scripted one for tests) implements it.
//
// Nothing here waits for the sound system: open() only asks, and the answer (ready, or why not) comes
// back later on the window's thread; a stream that was ready and is lost says so the same way. A hung
// sound server therefore never blocks the window's thread, and the destructor returns within a bounded
// time whatever the server does.
#include "audio/engine/SoundEngine.h"

#include <QString>

#include <cstdint>
#include <string>

// Why a stream cannot play (the texts the user sees come from streamErrorText).
enum class StreamError {
    NoServer,       // no sound server and no sound system
    NoOutput,       // a sound system with no output at all
    NoSuchOutput,   // the output asked for by name is not there
    Busy,           // the output is taken by another program
    BadFormat,      // 44100 Hz stereo 16-bit refused
    NotAnswering,   // the sound server did not answer in time
    Lost,           // a stream that played has gone (server ended, card removed)
    Failed,         // anything else
};

class SoundStreamListener {
public:
    virtual ~SoundStreamListener() = default;
    // On the window's thread. The stream is open and playing (silence while the engine has nothing).
    virtual void streamReady() = 0;
    // It could not be opened, or a ready one was lost (`error` Lost); `detail` is the sound system's own
    // words, possibly empty. The stream is closed afterwards: a later open() tries again.
    virtual void streamFailed(StreamError error, const QString& detail) = 0;
};

class SoundStream {
public:
    explicit SoundStream(SoundEngine& engine) : engine_(engine) {}
    virtual ~SoundStream() = default;
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    SoundEngine& engine() { return engine_; }
    void setListener(SoundStreamListener* listener) { listener_ = listener; }

    // Asks for the stream to be open and playing. When it is ready already this does nothing (and
    // reports nothing); otherwise streamReady or streamFailed follows, once.
    virtual void open() = 0;
    virtual bool ready() const = 0;
    // Wakes a stream paused while it was idle: the engine has been handed something to play.
    virtual void wake() {}
    // The output the stream plays to: empty for the default output. A ready stream moves to it when the
    // engine is next idle; the name is as SoundCards lists it.
    virtual void setOutputName(const std::string& name) = 0;
    virtual std::string outputName() const = 0;
    // How long from rendering a frame to its leaving the sound card, now (0 when not known).
    virtual std::int64_t latencyNs() const { return 0; }

protected:
    SoundEngine& engine_;
    SoundStreamListener* listener_ = nullptr;
};

// The text a user is shown for `error` ("Error on opening sound card" or "Error on playing sound card"
// comes before it).
QString streamErrorText(StreamError error, const QString& detail);
