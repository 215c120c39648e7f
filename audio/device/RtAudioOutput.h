#pragma once
// The real sound device: an RtAudio output stream on the chosen output (by default the default output)
// of the first sound system that has it (PulseAudio, then ALSA, then JACK).
//
// One stream serves one playback after another: it keeps running between them, playing silence, and
// is closed only after a few idle seconds (or when the object goes). So open() costs nothing once the
// stream runs, and the start and the end of every playback go through the same latency of the sound
// system, which then shortens or lengthens nothing.
//
// Playbacks are placed on the stream by the clock, not by when the audio thread happens to run: the
// stream's frames are tied to the steady clock (a frame every 1/rate seconds, running ahead of the
// audio thread), a playback begins at the frame due at its start time (the moment open() was called,
// or the due time the caller gave) and a reset ends it at the frame due at its stop time. A playback
// thus sounds exactly as long as from its start to its stop time, and the silence between two
// playbacks lasts exactly as long as from the one's stop to the next one's start, to the frame,
// whatever the block size of the audio thread and however late (within edgeToleranceMs) the calls
// came. (The first playback on a new stream starts a little late, until the stream has settled; the
// clock is delayed with it, so the lengths and gaps that follow stay exact.) Reset still hands
// every header back at once: what of them is still to be played up to that frame is copied first.
//
// Notifications are raised into a ring of slots taken beforehand and an eventfd wakes the thread that
// created the object, which hands them to the client in the order they were raised. So nothing is
// allocated while playing, and a Done raised by the audio thread can never overtake a reset or close.
// Create, use and destroy the object on the UI thread (it needs that thread's Qt event loop). A wait
// for its notifications must serve socket notifiers: QEventLoop and processEvents() do, but not
// ExcludeSocketNotifiers nor sendPostedEvents() alone.
#include "audio/device/BoundedQueue.h"
#include "audio/device/AudioOutputDevice.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

struct RtAudioOutputConfig {
    // Empty: the default output of the first sound system that lists an output. Otherwise the
    // output of that name, as the sound system lists it (open gives kDeviceErrorBadId if none).
    std::string outputName;
    // Frames handed to the sound system per audio callback.
    unsigned bufferFrames = 512;
    // PulseAudio: how far ahead of the speaker the stream is filled. A longer one rides out longer
    // stalls of the machine; it delays every playback alike, so it changes no length or gap. 0 keeps
    // the server's default.
    unsigned latencyMs = 100;
    // How late the call for a timed edge (a playback's start or end at its due time) may come and still
    // land on its frame: every playback is placed this much later on the stream, so that its frames are
    // still in hand then. It adds to the start latency as latencyMs does: the two together (and the
    // clock's 10 ms margin) make the 160 ms from a start to the speaker.
    unsigned edgeToleranceMs = 50;
    // The stream is closed once nothing has been open for this long. Longer than the longest
    // spacing between timed tones, so that a sequence keeps its stream (and its timing) throughout.
    unsigned idleCloseMs = 4000;
};

class RtAudioOutput final : public AudioOutputDevice {
public:
    explicit RtAudioOutput(RtAudioOutputConfig config = {});
    ~RtAudioOutput() override; // stops at once, without notifying the client
    RtAudioOutput(const RtAudioOutput&) = delete;
    RtAudioOutput& operator=(const RtAudioOutput&) = delete;

    using AudioOutputDevice::open;
    using AudioOutputDevice::reset;
    std::uint32_t open(const PcmFormat& format, AudioOutputClient* client, EdgeNs startAt) override;
    void prepare(ChunkHeader* header) override;
    void write(ChunkHeader* header) override;
    void reset(EdgeNs stopAt) override;
    void unprepare(ChunkHeader* header) override;
    // Posts Close at once. What the playback still had to play up to close() (or its reset) goes on
    // playing on the stream's own thread.
    void close() override;
    SoundDelay soundDelay() const override;
    void setFadeOutFrames(int frames) override { fadeOutFrames_ = frames; }

    // True while a playback is open or what a closed one still had to play has not all gone to the sound
    // system (it plays on after the Close); false once the stream failed.
    bool soundPending() const;
    // Lets the sound system play out what it holds, then ends the stream; for a program that ends after
    // its last playback (the destructor drops what the sound system still holds). Does nothing while a
    // playback is open.
    void drain();

    // The output the next playback goes to, as RtAudioOutputConfig::outputName. An open playback plays
    // on where it is. A stream kept running on another output is closed as soon as nothing is left to
    // play on it, or at the latest by the next open, which opens a stream on the new output.
    void setOutputName(std::string name);
    const std::string& outputName() const { return config_.outputName; }

    // When the audio thread reached the first frame of the current (or last) playback; for measuring.
    std::chrono::steady_clock::time_point playbackStartTime() const;
    // Edges that could not land where they were due: their frame had already gone to the sound system
    // when the call came (the machine stalled for longer than the stream's lead), or the stream's clock
    // had to move while a playback or the pause after it was under way. Each was placed as early as
    // still possible.
    std::uint64_t lateEdges() const { return lateEdges_.load(); }

private:
    enum class NoteKind : std::uint8_t { Open, Done, Error, Close };
    struct Note {
        NoteKind kind = NoteKind::Done;
        std::uint32_t playback = 0;
        AudioOutputClient* client = nullptr;
        ChunkHeader* header = nullptr;
    };
    // A playback, or what is left of one after its reset, as placed on the stream.
    struct Span {
        std::int64_t begunNs = 0; // steady clock of its beginning (open, or the first write after a reset)
        bool begun = false;        // begunNs is known
        std::int64_t start = -1;   // stream frame of its first frame, once fixed
        std::int64_t played = 0;   // frames of it handed to the stream
        std::int64_t keep = -1;    // after a reset: frames it lasts in all; -1 while open-ended
        std::int64_t stored = 0;   // after a reset: frames of it still in the tail store
    };
    struct Stream;    // one RtAudio stream and what its callbacks need
    struct Callbacks; // the RtAudio callbacks, in the .cpp

    std::unique_ptr<Stream> openStream(const PcmFormat& format, std::uint32_t& result);
    void dropStream();
    void idleTimeout();
    int render(unsigned char* out, std::size_t frames);
    void followClockLocked(std::int64_t timeNs, std::int64_t frames);
    bool fixStartLocked(Span& span, bool live, std::int64_t pos, std::int64_t end);
    void cutLiveLocked(std::int64_t timeNs);
    void fadeOutStoredLocked(std::int64_t frames);
    std::size_t copyFromQueueLocked(unsigned char* out, std::size_t bytes);
    void deviceLost();
    void postLocked(NoteKind kind, ChunkHeader* header = nullptr);
    void returnQueuedLocked();
    void reserveLocked(std::size_t extraHeaders);
    void wake();
    void deliver();

    RtAudioOutputConfig config_;

    // UI thread only.
    std::unique_ptr<Stream> stream_; // running, open or idle
    PcmFormat streamFormat_;
    std::string streamOutputName_; // the output name stream_ was opened for
    QTimer* idleTimer_ = nullptr;  // closes the stream once it has been idle long enough
    bool open_ = false;             // between a successful open and close
    std::uint32_t closedUpto_ = 0; // playbacks up to this one have had their Close delivered
    int delivering_ = 0;            // depth of Deliver (a client may run an event loop inside it)
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int fadeOutFrames_ = 0;
    int wakeFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;

    // Shared with the audio thread.
    mutable std::mutex mutex_;
    BoundedQueue<ChunkHeader*> queue_; // written, not yet played nor returned
    std::size_t frontOffset_ = 0;    // bytes of queue_.front() already played
    BoundedQueue<Note> notes_;        // raised, not yet delivered
    AudioOutputClient* client_ = nullptr;
    std::uint32_t playback_ = 0; // counts successful opens
    bool live_ = false;          // a playback is open: spans_.back() is where its writes go
    bool lost_ = false;          // the stream can play no more
    bool notified_ = false;      // the audio thread raised a notification in this callback
    BoundedQueue<Span> spans_;   // placed on the stream and not yet played out, oldest first
    // The stream's clock: frame f is due at originNs_ + f / rate seconds, ahead of the audio thread,
    // so that the frame due at any moment has not been handed over yet. Set once the stream has
    // settled after its start; from then on only ever delayed (originNs_ lowered): when the audio
    // thread catches up with it, or when a playback began before the stream could place it.
    std::uint32_t rate_ = 44100;
    std::size_t blockAlign_ = 4;
    std::int64_t rendered_ = 0; // frames handed to the stream so far
    std::int64_t firstCallbackNs_ = 0;
    bool settled_ = false;
    std::int64_t settledNs_ = 0; // when it settled
    std::int64_t originNs_ = 0;
    std::int64_t prevEnd_ = 0; // stream frame after the last span played out
    std::vector<unsigned char> tail_; // ring: what reset kept of the playbacks' headers
    std::size_t tailRead_ = 0, tailBytes_ = 0;
    std::atomic<std::chrono::steady_clock::rep> startRenderedNs_{0};
    std::atomic<std::uint64_t> lateEdges_{0};
};
