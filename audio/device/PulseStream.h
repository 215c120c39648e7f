#pragma once
// The output stream on a PulseAudio server (or PipeWire's PulseAudio service), through libpulse's
// asynchronous API. Its threaded main loop is the sound thread: the stream's write callback renders every
// block straight into the server's buffer from the SoundEngine.
//
// One playback stream (44100 Hz, 16-bit, stereo) stays open and plays silence between playbacks. The stream
// keeps the server's buffer filled on a timer of its own, only as far as a short buffer (latencyMs), so that
// what the engine is handed is heard at once; while nothing can change but a signal's phase it renders up to
// aheadMs ahead (the server then asks for sound a few times a second), and a command renders that again from
// the first moment the sink has not taken. When the engine has been idle for idleCorkMs the stream is paused
// (corked) and wake() resumes it.
//
// Nothing waits for the server: open() starts the connection and the answer comes back on the window's
// thread; a server that does not answer within answerTimeoutMs counts as not answering; the destructor
// only drops the connection and ends the sound thread, which never waits for the server either. The
// connection (and with it the list of sinks, kept up to date from the server's events) stays while the
// server is there, also after the stream failed for want of a sink.
//
// Create, use and destroy it on the window's thread, which must run a Qt event loop.
#include "audio/device/PulseSinkList.h"
#include "audio/device/SoundStream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct pa_buffer_attr;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_threaded_mainloop;
class QObject;
class QTimer;

struct PulseStreamConfig {
    // How far ahead of the sound card the stream is filled: the delay from a command to its sound.
    int latencyMs = 20;
    // Each time the stream runs dry (the machine stalled for longer than the buffer) the buffer doubles, up
    // to this.
    int mostLatencyMs = 80;
    // A steady signal (an open-ended tone under way) is rendered this far ahead of the sound card, so that
    // the sound thread and the server wake a few times a second; a command then renders again from the
    // first moment still to come, so it is heard as soon as with the short buffer. At least latencyMs.
    int aheadMs = 240;
    // The buffer of a paused stream.
    int idleLatencyMs = 500;
    // A command after an idle moment drops the silence already queued, so that it is heard at once.
    bool dropQueuedSilence = true;
    // The stream pauses once the engine has had nothing to play for this long.
    int idleCorkMs = 3000;
    // open() gives up (NotAnswering) when the server has not made the stream ready by then.
    int answerTimeoutMs = 5000;
    // A ready stream that the server has not asked for sound for this long, while running, is given up
    // (NotAnswering): the server hangs.
    int stallTimeoutMs = 3000;
};

class PulseStream final : public SoundStream {
public:
    explicit PulseStream(SoundEngine& engine, PulseStreamConfig config = {});
    // Returns at once whatever the server does: nothing is asked of it and nothing awaited.
    ~PulseStream() override;

    void open() override;
    bool ready() const override { return state_ == State::Ready; }
    void wake() override;
    void setOutputName(const std::string& name) override;
    std::string outputName() const override { return outputName_; }
    // While the queue holds silence only (and a command would drop it), what is handed over sounds at once.
    std::int64_t latencyNs() const override {
        return config_.dropQueuedSilence && silenceOnly_.load(std::memory_order_relaxed)
                   ? 0
                   : latencyNs_.load(std::memory_order_relaxed);
    }

    // The server's sinks as last heard while connected (empty otherwise), the default first.
    std::vector<PulseSink> outputs() const { return sinks_.sinks(); }
    // How often the stream ran dry (the server played silence for want of sound), for measuring.
    int underruns() const { return underruns_.load(std::memory_order_relaxed); }
    // How often a command rendered again what had been rendered ahead, for measuring.
    int rendersAgain() const { return rendersAgain_.load(std::memory_order_relaxed); }

private:
    struct Callbacks; // libpulse's C callbacks, in the .cpp
    enum class State { Closed, Opening, Ready };
    enum class ReportKind { StreamReady, StreamFailed, ContextFailed };

    // ---- The window's thread --------------------------------------------------------------------------
    void onReport(ReportKind kind, unsigned generation, StreamError error, const QString& detail);
    void answerTimedOut();
    void checkForStall();
    void fail(StreamError error, const QString& detail);

    // ---- Under the main loop's lock (either thread) -----------------------------------------------------
    void connectContextLocked();
    void listSinksLocked();
    void sinksListedLocked();
    void connectStreamLocked(const std::vector<PulseSink>& sinks);
    void moveLocked();
    void closeStreamLocked();
    void closeAllLocked();
    // Hands a report to the window's thread; `paError` gives its detail.
    void post(ReportKind kind, unsigned generation, StreamError error, int paError);

    // ---- The sound thread -------------------------------------------------------------------------------
    void contextStateChanged(pa_context* context);
    void streamStateChanged(pa_stream* stream);
    void fill(pa_stream* stream, std::size_t bytes);
    void tick(); // the stream's own timer
    void topUpLocked(pa_stream* stream);
    void armTimerLocked(std::int64_t afterUs);
    void freeTimerLocked();
    void pauseWhenIdle(pa_stream* stream);
    void ranDry(pa_stream* stream);
    void tightenLocked(pa_stream* stream);
    // Renders `frames` frames into the stream, the first `back` frames before its write index (over what
    // was rendered ahead); `soundsAtNs` is when the first of them will leave the sound card (0: unknown).
    void write(pa_stream* stream, std::int64_t frames, std::int64_t back, EdgeNs soundsAtNs);
    // A command came: what was rendered ahead is rendered again from the first moment still to come.
    void renderAgainLocked(pa_stream* stream);
    pa_buffer_attr bufferAttributes(int bufferMs) const;
    static constexpr std::int64_t kMoveSettleNs = 50'000'000;
    static constexpr std::int64_t kSilenceOnlyNs = 5'000'000;
    // What is rendered again after a command starts at least this long after what the sink has taken.
    static constexpr std::int64_t kSinkMarginFrames = kSampleRate * 5 / 1000;
    // Until the engine is steady the stream is written in short pieces: the rest may be rendered ahead.
    static constexpr std::int64_t kPieceFrames = 256;

    PulseStreamConfig config_;
    pa_threaded_mainloop* mainloop_ = nullptr;

    // The window's thread only.
    QObject* mailbox_ = nullptr; // the sound thread's reports are queued to it
    QTimer* answerTimer_ = nullptr;
    QTimer* stallTimer_ = nullptr; // while ready: is the server still asking for sound?
    static constexpr int kStallCheckMs = 500;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int delivering_ = 0; // inside a listener call made from the mailbox
    State state_ = State::Closed;
    std::string outputName_;

    // Under the main loop's lock. A generation counts the connections (and the attempts to open the
    // stream); a report of an earlier one is dropped.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    unsigned contextGeneration_ = 0;
    unsigned streamGeneration_ = 0;
    std::string wantedOutput_;  // outputName_, for the sound thread
    bool streamWanted_ = false; // open the stream once the sinks are listed
    bool streamWasReady_ = false;
    bool listing_ = false, listAgain_ = false;
    std::string listedDefault_;
    std::vector<PulseSink> listed_;
    std::string moveTo_; // a sink name: the stream moves there when the engine is next idle
    bool moveWanted_ = false;
    bool corked_ = false;
    std::int64_t idleSinceNs_ = 0;
    pa_time_event* timer_ = nullptr;
    bool queueUnknown_ = false; // just made or emptied, before the server has told its timing

    std::atomic<std::int64_t> latencyNs_{0};
    std::atomic<std::int64_t> lastFillNs_{0}; // when the server last asked for sound
    std::atomic<int> underruns_{0};
    std::atomic<int> rendersAgain_{0};
    std::atomic<bool> silenceOnly_{false}; // the queue holds silence only: a command would drop it
    int bufferMs_ = 0;            // the short buffer (under the main loop's lock)
    bool relaxed_ = false;        // the paused stream's long buffer is asked for
    // What was rendered ahead since the bookmark, which a command renders again.
    bool ahead_ = false;
    SoundEngine::Bookmark bookmark_;
    std::int64_t aheadFrames_ = 0;
    PulseSinkList sinks_;
};
