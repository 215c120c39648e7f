#pragma once
// The real-time heart: the sound thread pulls every block from here, and it renders the block from the
// playback it holds. The window's thread hands playbacks and commands over through a lock-free queue and
// learns what happened (a step began, a step ended, a playback ended, each with the moment it sounds)
// through another, woken by an eventfd. So a scheduled edge lands on its frame whatever the window's thread
// is doing, a live command takes effect at the next frame rendered, and neither thread ever waits for the
// other. The sound thread allocates and frees nothing: playbacks are made on the window's thread and
// handed back to it to be freed.
#include "audio/AudioTypes.h"
#include "audio/RenderedSignalTap.h"
#include "audio/engine/Playback.h"
#include "audio/engine/SpscQueue.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

// A moment on the steady clock, in nanoseconds since its epoch.
using EdgeNs = std::int64_t;

class SoundEngineListener {
public:
    virtual ~SoundEngineListener() = default;
    // On the window's thread, in the order they happened. `soundsAtNs` is when the step's first sample
    // leaves the sound card (the stream's latency included).
    virtual void stepStarted(std::uint32_t playback, int step, EdgeNs soundsAtNs) = 0;
    // `soundsAtNs`: when the frame after the step's last sample would leave the sound card.
    virtual void stepEnded(std::uint32_t playback, int step, EdgeNs soundsAtNs) = 0;
    // The playback is over (all its steps, stopped, or ended by the next one); `soundsAtNs` as above.
    virtual void playbackEnded(std::uint32_t playback, EdgeNs soundsAtNs) = 0;
};

class SoundEngine {
public:
    SoundEngine();
    // Frees every playback it still holds. The sound thread must have stopped pulling by then.
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // ---- The window's thread --------------------------------------------------------------------------
    // Plays `playback` from the next frame rendered; one still playing ends there. False (and the
    // playback dropped) only when the command queue is full.
    bool play(std::unique_ptr<Playback> playback);
    // Ends the playback `id` at the next frame rendered, after the fall of its soft edges if it is
    // sounding. Nothing when it is not the one playing.
    void stop(std::uint32_t id);
    // A level change: the playback of the same id plays on from where the one playing is, its step begun
    // anew with the new levels (the step still ends where it was due). Dropped if that one has ended.
    void replace(std::unique_ptr<Playback> playback);
    // Ends the playback `id` when its step under way ends (at once in a silent step).
    void endAfterStep(std::uint32_t id);
    // The sound card clock correction (1 + perMille/1000), heard from the next block rendered, also in the
    // playback under way; until it is first set, each playback keeps the one it was made with.
    void setCorrection(int perMille) { correctionPerMille_.store(perMille, std::memory_order_relaxed); }
    // Readable while events wait for deliver().
    int eventFd() const { return eventFd_; }
    // Hands every waiting event to `listener` in order, and frees the playbacks the sound thread is done with.
    void deliver(SoundEngineListener& listener);
    // A copy of what was rendered last (a 250 ms window, both channels mixed), for the live view.
    const RenderedSignalTap& renderedSignal() const { return tap_; }
    // Copies the latest rendered window into the tap (window's thread); false when nothing new came.
    bool refreshRenderedSignal();

    // ---- The sound thread -----------------------------------------------------------------------------
    // Fills `frames` interleaved stereo frames; `firstFrameSoundsAtNs` is when the first of them will leave
    // the sound card (0 when the stream cannot tell: the events then carry the moment of rendering).
    void render(AudioSample* out, int frames, EdgeNs firstFrameSoundsAtNs);
    // Nothing plays and nothing waits to be played: the stream may be paused.
    bool idle() const { return !current_ && commands_.empty(); }
    // Frames rendered since the engine was made (frames rendered again after returnTo count again).
    std::int64_t framesRendered() const { return framesRendered_.load(std::memory_order_relaxed); }

    // ---- Rendering ahead (the sound thread) ---------------------------------------------------------------
    // A steady signal may be rendered far ahead of the sound card, so that the sound thread and the server
    // wake a few times a second instead of hundreds. When a command comes, the stream goes back to the first
    // moment still to be heard and renders again from there, the command's effect included.
    struct Bookmark {
        const Playback* playback = nullptr;
        std::int64_t stepFrame = 0;
        Playback::Position position;
    };
    // How many frames from here on can be rendered in which nothing changes but the signal's phase: none
    // while a command waits, or a stop or a level change is under way, or a signal rises; up to the fall
    // before the end of the step (or lead-in); kUntilStopped for an open-ended signal.
    std::int64_t steadyFrames() const;
    // Where rendering has got to; taken while steadyFrames() is not 0.
    Bookmark bookmark() const;
    // Renders as render() does, but leaves waiting commands for render(); only within steadyFrames(), so
    // it posts no event.
    void renderAhead(AudioSample* out, int frames);
    // Back to `bookmark`, then `frames` frames on (rendered into nothing). Only renderAhead() may have
    // rendered since the bookmark was taken; false (and nothing changed) when its playback is gone.
    bool returnTo(const Bookmark& bookmark, std::int64_t frames);

private:
    enum class CommandKind : std::uint8_t { Play, Stop, Replace, EndAfterStep };
    struct Command {
        CommandKind kind = CommandKind::Stop;
        Playback* playback = nullptr;
        std::uint32_t id = 0;
    };
    enum class EventKind : std::uint8_t { StepStarted, StepEnded, PlaybackEnded };
    struct Event {
        EventKind kind = EventKind::PlaybackEnded;
        std::uint32_t playback = 0;
        int step = 0;
        EdgeNs soundsAtNs = 0;
    };
    static constexpr std::size_t kQueueSize = 256;

    void takeCommands(EdgeNs atNs);
    void endCurrent(EdgeNs atNs);
    void retire(Playback* playback);
    void post(EventKind kind, std::uint32_t playback, int step, EdgeNs atNs);
    void enterStep(std::size_t step, EdgeNs atNs);
    void keepForTap(const AudioSample* out, int frames);
    void renderBlock(AudioSample* out, int frames, EdgeNs firstFrameSoundsAtNs, bool takeNewCommands);
    void wake();

    // Sound thread only.
    Playback* current_ = nullptr;
    std::size_t step_ = 0;           // the step playing (meaningless during the lead-in)
    bool inLeadIn_ = false;
    std::int64_t stepFrame_ = 0;     // frames of the step (or lead-in) rendered
    std::int64_t stepEnd_ = 0;       // its length, kUntilStopped for an open-ended one
    bool restartStep_ = false;       // the step's signal begins anew at the next frame (a level change)
    bool endAfterStep_ = false;
    bool stopping_ = false;          // a Stop came: the playback ends with the step's (shortened) end
    bool notified_ = false;          // events posted in this block
    std::vector<AudioSample> discarded_; // what returnTo renders to move on

    SpscQueue<Command, kQueueSize> commands_;
    SpscQueue<Event, kQueueSize * 4> events_;
    SpscQueue<Playback*, kQueueSize> retired_;
    std::atomic<std::int64_t> framesRendered_{0};
    static constexpr int kCorrectionUnset = std::numeric_limits<int>::min();
    std::atomic<int> correctionPerMille_{kCorrectionUnset};
    int eventFd_ = -1;

    // The live view's window: a ring of the last rendered frames (both channels mixed), written by the
    // sound thread only when it gets the lock at once (it never waits for it) and copied out by
    // refreshRenderedSignal.
    std::mutex tapMutex_;
    std::vector<AudioSample> tapRing_; // interleaved stereo, RenderedSignalTap's window
    std::int64_t tapWritten_ = 0;      // frames written into the ring in all
    std::int64_t tapShown_ = 0;        // tapWritten_ when it was last copied out
    RenderedSignalTap tap_;
};
