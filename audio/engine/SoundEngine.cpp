/*
 * Fills the sound thread's blocks from the one playback it holds, splitting a block wherever a
 * step ends so that the next step begins on the very next frame. Playbacks and commands come in
 * through one queue; events and finished playbacks leave through two others, and the eventfd is
 * written at most once, at the end of a block. render() takes commands at the start of a block, so
 * they act from its first frame. Ownership travels with the pointer: a playback popped or held
 * must be kept, retired or deleted. Only the live view's ring has a lock, which the sound thread
 * merely tries.
 */
#include "audio/engine/SoundEngine.h"


#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// The longest piece rendered in one go: within what the generator's scratch buffers hold.
constexpr int kMostFramesAtOnce = 8192;

EdgeNs steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

SoundEngine::SoundEngine()
    : discarded_(static_cast<std::size_t>(kMostFramesAtOnce) * kChannels),
      tapRing_(static_cast<std::size_t>(RenderedSignalTap::kWindowFrames) * kChannels, AudioSample{0}) {
    eventFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// A playback may still be playing, waiting in a command or retired but not yet delivered, so each
// of these places is emptied. Commands without a playback carry null, which delete ignores.
SoundEngine::~SoundEngine() {
    delete current_;
    Command command;
    while (commands_.pop(command)) delete command.playback;
    Playback* playback = nullptr;
    while (retired_.pop(playback)) delete playback;
    if (eventFd_ >= 0) ::close(eventFd_);
}

// ---- The window's thread --------------------------------------------------------------------------------

bool SoundEngine::play(std::unique_ptr<Playback> playback) {
    if (!playback) return false;
    // The pointer is only lent to the push: if the queue is full, the unique_ptr still owns the
    // playback and frees it on this thread. Once the push succeeds the sound thread may already be
    // using it, so release() must follow without touching it.
    if (!commands_.push({CommandKind::Play, playback.get(), playback->id()})) return false;
    playback.release();
    return true;
}

void SoundEngine::stop(std::uint32_t id) { commands_.push({CommandKind::Stop, nullptr, id}); }

void SoundEngine::replace(std::unique_ptr<Playback> playback) {
    if (!playback) return;
    if (commands_.push({CommandKind::Replace, playback.get(), playback->id()})) playback.release();
}

void SoundEngine::endAfterStep(std::uint32_t id) { commands_.push({CommandKind::EndAfterStep, nullptr, id}); }

void SoundEngine::deliver(SoundEngineListener& listener) {
    if (eventFd_ >= 0) {
        std::uint64_t count = 0;
        // The counter is cleared before the queues are emptied. The other way round, an event
        // posted between the two would have its wake-up swallowed and wait for the next one. The
        // descriptor does not block, so with nothing to read this fails with EAGAIN and the loop
        // ends.
        while (::read(eventFd_, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    // Playbacks may be freed before their events are handed out, because an event carries only the
    // id and never the pointer.
    Playback* done = nullptr;
    while (retired_.pop(done)) delete done;
    Event event;
    while (events_.pop(event)) {
        switch (event.kind) {
        case EventKind::StepStarted:
            listener.stepStarted(event.playback, event.step, event.soundsAtNs);
            break;
        case EventKind::StepEnded:
            listener.stepEnded(event.playback, event.step, event.soundsAtNs);
            break;
        case EventKind::PlaybackEnded:
            listener.playbackEnded(event.playback, event.soundsAtNs);
            break;
        }
    }
}

bool SoundEngine::refreshRenderedSignal() {
    std::lock_guard lock(tapMutex_);
    if (tapWritten_ == tapShown_) return false;
    tapShown_ = tapWritten_;
    // The ring holds the window's frames oldest first from the write position on.
    const std::int64_t window = RenderedSignalTap::kWindowFrames;
    // The next slot to be written is also the oldest frame once the ring is full: with a window of
    // 1000 frames and 2500 written, that is frame 500, sample 1000 in stereo. Before the ring is
    // full, the slots from there on still hold the silence it was made with.
    const std::size_t start = static_cast<std::size_t>(tapWritten_ % window) * kChannels;
    tap_.takeRing(tapRing_.data(), start, tapRing_.size(), static_cast<int>(std::min(tapWritten_, window)));
    return true;
}

// ---- The sound thread -----------------------------------------------------------------------------------

void SoundEngine::post(EventKind kind, std::uint32_t playback, int step, EdgeNs atNs) {
    // A full queue (the window's thread stalled for thousands of events) drops the event rather than wait.
    events_.push({kind, playback, step, atNs});
    notified_ = true;
}

void SoundEngine::wake() {
    if (eventFd_ < 0) return;
    const std::uint64_t one = 1;
    // Only an interrupted write is tried again. If the counter is full the write fails with
    // EAGAIN, which loses nothing: the descriptor is readable already.
    while (::write(eventFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void SoundEngine::retire(Playback* playback) {
    // The queue holds more playbacks than the window's thread ever has out; were it full, losing the
    // memory would still beat freeing it here.
    static_cast<void>(retired_.push(playback));
    notified_ = true;
}

void SoundEngine::endCurrent(EdgeNs atNs) {
    if (!current_) return;
    // When enterStep() has run past the last step, step_ equals the number of steps and
    // renderBlock() has already posted that step's end, so only the playback's end is posted.
    // Silent steps have no events of their own.
    if (!inLeadIn_ && step_ < current_->steps.size() && !current_->steps[step_].silence)
        post(EventKind::StepEnded, current_->id(), static_cast<int>(step_), atNs);
    post(EventKind::PlaybackEnded, current_->id(), 0, atNs);
    retire(current_);
    current_ = nullptr;
}

void SoundEngine::enterStep(std::size_t step, EdgeNs atNs) {
    step_ = step;
    stepFrame_ = 0;
    restartStep_ = false;
    // An empty playback ends here too, at step 0. endCurrent() clears current_, so callers must
    // check it again before using it.
    if (step >= current_->steps.size()) {
        endCurrent(atNs);
        return;
    }
    const PlaybackStep& s = current_->steps[step];
    stepEnd_ = s.frames;
    if (!s.silence) post(EventKind::StepStarted, current_->id(), static_cast<int>(step), atNs);
}

void SoundEngine::takeCommands(EdgeNs atNs) {
    Command command;
    while (commands_.pop(command)) {
        switch (command.kind) {
        case CommandKind::Play:
            endCurrent(atNs);
            current_ = command.playback;
            // These flags belong to the playback before; left set, they would end the new one
            // after its first step. restartStep_ is cleared by enterStep().
            stopping_ = endAfterStep_ = false;
            // The unset mark is the smallest int rather than 0, since 0 is a real setting (factor
            // 1.0). A setting of 5 gives 1.005.
            if (const int c = correctionPerMille_.load(std::memory_order_relaxed); c != kCorrectionUnset)
                current_->setCorrection(1.0L + static_cast<long double>(c) / 1000.0L);
            inLeadIn_ = current_->leadInFrames > 0;
            if (inLeadIn_) {
                stepFrame_ = 0;
                stepEnd_ = current_->leadInFrames;
            } else {
                enterStep(0, atNs);
            }
            break;
        case CommandKind::Replace:
            // step_, stepFrame_ and stepEnd_ carry over to the new playback, so it must have as
            // many steps for step_ to stay a valid index. A Stop already under way carries over as
            // well.
            if (current_ && current_->id() == command.id && command.playback->steps.size() == current_->steps.size()) {
                retire(current_);
                current_ = command.playback;
                restartStep_ = true; // the step under way begins anew at the new levels; its end stays
            } else {
                retire(command.playback);
            }
            break;
        case CommandKind::Stop:
            if (!current_ || current_->id() != command.id) break;
            if (inLeadIn_ || current_->steps[step_].silence || current_->levels().fallFrames <= 0) {
                endCurrent(atNs);
                break;
            }
            // The tone falls over the next frames and the playback ends with it.
            stopping_ = true;
            // The end is only ever brought forward. With a fall of 200 frames at frame 1000, an
            // end at 5000 becomes 1200, while one at 1100 stays. A second Stop during the fall
            // therefore does not prolong it.
            if (stepEnd_ == kUntilStopped || stepEnd_ > stepFrame_ + current_->levels().fallFrames)
                stepEnd_ = stepFrame_ + current_->levels().fallFrames;
            break;
        case CommandKind::EndAfterStep:
            if (!current_ || current_->id() != command.id) break;
            if (inLeadIn_ || current_->steps[step_].silence) {
                endCurrent(atNs);
                break;
            }
            // stepEnd_ is left alone; renderBlock() looks at this flag when the step reaches its
            // own end.
            endAfterStep_ = true;
            break;
        }
    }
}

void SoundEngine::render(AudioSample* out, int frames, EdgeNs firstFrameSoundsAtNs) {
    renderBlock(out, frames, firstFrameSoundsAtNs, true);
}

void SoundEngine::renderAhead(AudioSample* out, int frames) { renderBlock(out, frames, 0, false); }

std::int64_t SoundEngine::steadyFrames() const {
    if (!current_ || stopping_ || restartStep_ || !commands_.empty()) return 0;
    // The last frame of a step (or lead-in) is left to render(): its end is an event.
    if (inLeadIn_) return std::max<std::int64_t>(0, stepEnd_ - stepFrame_ - 1);
    const PlaybackStep& step = current_->steps[step_];
    // An open-ended silence has stepEnd_ at -1, so the difference is negative and the answer is 0:
    // it is not rendered ahead.
    if (step.silence) return std::max<std::int64_t>(0, stepEnd_ - stepFrame_ - 1);
    if (stepFrame_ == 0 || current_->rising()) return 0; // the signal's start is still to come
    if (stepEnd_ == kUntilStopped) return kUntilStopped;
    // With an end at 44100, 4410 frames rendered and a fall of 200, this gives 39489 frames, which
    // stops short of both the fall and the final frame.
    return std::max<std::int64_t>(0, stepEnd_ - stepFrame_ - std::max(0, current_->levels().fallFrames) - 1);
}

SoundEngine::Bookmark SoundEngine::bookmark() const {
    return {current_, stepFrame_, current_ ? current_->position() : Playback::Position{}};
}

bool SoundEngine::returnTo(const Bookmark& bookmark, std::int64_t frames) {
    if (!current_ || current_ != bookmark.playback) return false;
    current_->setPosition(bookmark.position);
    stepFrame_ = bookmark.stepFrame;
    // The lead-in is plain silence with no generator state to move on, so counting the frames is
    // enough.
    if (inLeadIn_) {
        stepFrame_ += frames;
        return true;
    }
    // The step goes on as it did (a spacing's sub-tone too): no edge, no event.
    while (frames > 0) {
        const int part = static_cast<int>(std::min<std::int64_t>(frames, kMostFramesAtOnce));
        // The samples are thrown away, but rendering them brings the signal and the sub-tone to
        // the state they had at that frame. It goes in pieces because discarded_ holds
        // kMostFramesAtOnce frames.
        current_->renderStep(step_, stepFrame_, stepEnd_, discarded_.data(), part, false);
        stepFrame_ += part;
        frames -= part;
    }
    return true;
}

void SoundEngine::renderBlock(AudioSample* out, int frames, EdgeNs firstFrameSoundsAtNs, bool takeNewCommands) {
    notified_ = false;
    const EdgeNs baseNs = firstFrameSoundsAtNs != 0 ? firstFrameSoundsAtNs : steadyNowNs();
    // Multiplying before dividing keeps the fraction of each frame's duration: at 44100 frames a
    // second, frame 441 comes out at exactly 10,000,000 ns.
    const auto atFrame = [baseNs](int frame) { return baseNs + static_cast<EdgeNs>(frame) * kNsPerSecond / kSampleRate; };
    if (takeNewCommands) takeCommands(baseNs);
    const int correction = correctionPerMille_.load(std::memory_order_relaxed);
    if (current_ && correction != kCorrectionUnset)
        current_->setCorrection(1.0L + static_cast<long double>(correction) / 1000.0L);
    AudioSample* const blockStart = out;
    int done = 0;
    while (done < frames) {
        // Checked on every pass, since the playback may end in the middle of the block; the
        // remainder is then silence.
        if (!current_) {
            std::fill_n(out + done * kChannels, (frames - done) * kChannels, AudioSample{0});
            break;
        }
        const std::int64_t left = stepEnd_ == kUntilStopped ? frames - done : stepEnd_ - stepFrame_;
        // A step of zero frames gives a part of 0: nothing is rendered, and the code below moves
        // straight on to the next step.
        const int part = static_cast<int>(std::min<std::int64_t>({left, frames - done, kMostFramesAtOnce}));
        AudioSample* piece = out + done * kChannels;
        if (part > 0) {
            if (inLeadIn_) {
                std::fill_n(piece, part * kChannels, AudioSample{0});
            } else {
                current_->renderStep(step_, stepFrame_, stepEnd_, piece, part, restartStep_);
                restartStep_ = false;
            }
            stepFrame_ += part;
            done += part;
        }
        // A step that ends exactly with the block is finished here and not in the next block; its
        // end, and the next step's start, then carry the time of the frame after the block.
        if (stepEnd_ == kUntilStopped || stepFrame_ < stepEnd_) continue;
        // The step (or the lead-in) is over at frame `done` of this block.
        const EdgeNs endNs = atFrame(done);
        if (inLeadIn_) {
            inLeadIn_ = false;
            enterStep(0, endNs);
            continue;
        }
        if (!current_->steps[step_].silence) post(EventKind::StepEnded, current_->id(), static_cast<int>(step_), endNs);
        if (stopping_ || endAfterStep_) {
            post(EventKind::PlaybackEnded, current_->id(), 0, endNs);
            retire(current_);
            current_ = nullptr;
            continue;
        }
        enterStep(step_ + 1, endNs);
    }
    framesRendered_.fetch_add(frames, std::memory_order_relaxed);
    keepForTap(blockStart, frames);
    if (notified_) wake();
}

void SoundEngine::keepForTap(const AudioSample* out, int frames) {
    // The live view can skip a block; the sound thread never waits for it.
    std::unique_lock lock(tapMutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const std::int64_t window = RenderedSignalTap::kWindowFrames;
    for (int i = 0; i < frames; ++i) {
        const std::size_t at = static_cast<std::size_t>((tapWritten_ + i) % window) * kChannels;
        tapRing_[at] = out[i * kChannels];
        tapRing_[at + 1] = out[i * kChannels + 1];
    }
    // A skipped block does not advance this count, so the ring joins the blocks on either side
    // without a gap.
    tapWritten_ += frames;
}
