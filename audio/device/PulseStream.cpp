#include "audio/device/PulseStream.h"

#include "audio/device/SoundThreadPriority.h"

#include <QObject>
#include <QTimer>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <optional>

namespace {

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr pa_sample_spec kSpec{PA_SAMPLE_S16LE, kSampleRate, kChannels};

void dropOperation(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

// Why the connection to the server failed (before it was ever ready).
StreamError connectionError(int paError) {
    switch (paError) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_INVALIDSERVER:
        return StreamError::NoServer;
    case PA_ERR_TIMEOUT:
        return StreamError::NotAnswering;
    default:
        return StreamError::Failed;
    }
}

// Why the server refused the stream. A missing sink is only the output asked for when one was asked for:
// otherwise the default sink went away between the listing and the stream.
StreamError streamError(int paError, bool namedOutput) {
    switch (paError) {
    case PA_ERR_NOENTITY:
        return namedOutput ? StreamError::NoSuchOutput : StreamError::NoOutput;
    case PA_ERR_NOTSUPPORTED:
        return StreamError::BadFormat;
    case PA_ERR_BUSY:
        return StreamError::Busy;
    case PA_ERR_TIMEOUT:
        return StreamError::NotAnswering;
    default:
        return StreamError::Failed;
    }
}

} // namespace

struct PulseStream::Callbacks {
    static void startThread(pa_mainloop_api*, void*) { raiseSoundThreadPriority(); }
    static void contextState(pa_context* context, void* self) {
        static_cast<PulseStream*>(self)->contextStateChanged(context);
    }
    static void contextEvent(pa_context* context, pa_subscription_event_type_t, std::uint32_t, void* self) {
        auto* stream = static_cast<PulseStream*>(self);
        if (context == stream->context_) stream->listSinksLocked();
    }
    static void serverInfo(pa_context* context, const pa_server_info* info, void* self) {
        auto* stream = static_cast<PulseStream*>(self);
        if (context != stream->context_ || info == nullptr) return;
        stream->listedDefault_ = info->default_sink_name != nullptr ? info->default_sink_name : "";
    }
    static void sinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self) {
        auto* stream = static_cast<PulseStream*>(self);
        if (context != stream->context_) return;
        if (eol == 0 && info != nullptr) {
            stream->listed_.push_back(
                PulseSink{info->name, info->description != nullptr ? info->description : "", {}, false});
        } else {
            stream->sinksListedLocked();
        }
    }
    static void streamState(pa_stream* stream, void* self) { static_cast<PulseStream*>(self)->streamStateChanged(stream); }
    static void underflow(pa_stream* stream, void* self) { static_cast<PulseStream*>(self)->ranDry(stream); }
    static void write(pa_stream* stream, std::size_t bytes, void* self) {
        static_cast<PulseStream*>(self)->fill(stream, bytes);
    }
    static void timer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        static_cast<PulseStream*>(self)->tick();
    }
};

PulseStream::PulseStream(SoundEngine& engine, PulseStreamConfig config) : SoundStream(engine), config_(config) {
    mailbox_ = new QObject;
    answerTimer_ = new QTimer(mailbox_);
    answerTimer_->setSingleShot(true);
    QObject::connect(answerTimer_, &QTimer::timeout, mailbox_, [this] { answerTimedOut(); });
    stallTimer_ = new QTimer(mailbox_);
    stallTimer_->setInterval(kStallCheckMs);
    QObject::connect(stallTimer_, &QTimer::timeout, mailbox_, [this] { checkForStall(); });
    mainloop_ = pa_threaded_mainloop_new();
    if (mainloop_ == nullptr) return;
    pa_threaded_mainloop_set_name(mainloop_, "pelmora-sound");
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(mainloop_), &Callbacks::startThread, nullptr);
    if (pa_threaded_mainloop_start(mainloop_) < 0) {
        pa_threaded_mainloop_free(mainloop_);
        mainloop_ = nullptr;
    }
}

PulseStream::~PulseStream() {
    *alive_ = false;
    answerTimer_->stop();
    stallTimer_->stop();
    if (mainloop_ != nullptr) {
        pa_threaded_mainloop_lock(mainloop_);
        closeAllLocked();
        pa_threaded_mainloop_unlock(mainloop_);
        // The sound thread only ever waits in poll(), so it ends at once; no report is posted after this.
        pa_threaded_mainloop_stop(mainloop_);
        pa_threaded_mainloop_free(mainloop_);
    }
    if (delivering_ > 0) {
        mailbox_->deleteLater(); // destroyed by the listener from inside a report
    } else {
        delete mailbox_; // with the reports still queued to it
    }
}

// ---- The window's thread ----------------------------------------------------------------------------------

void PulseStream::open() {
    if (state_ != State::Closed) return;
    state_ = State::Opening;
    if (mainloop_ == nullptr) { // no sound thread could be started: answered all the same, and later
        QMetaObject::invokeMethod(
            mailbox_,
            [this, alive = alive_] {
                if (*alive && state_ == State::Opening) fail(StreamError::Failed, {});
            },
            Qt::QueuedConnection);
        return;
    }
    pa_threaded_mainloop_lock(mainloop_);
    ++streamGeneration_;
    wantedOutput_ = outputName_;
    streamWanted_ = true;
    if (context_ == nullptr) {
        connectContextLocked();
    } else if (pa_context_get_state(context_) == PA_CONTEXT_READY) {
        listSinksLocked(); // the stream is made once the list is fresh
    } // else still connecting: the listing that follows opens the stream
    pa_threaded_mainloop_unlock(mainloop_);
    answerTimer_->start(config_.answerTimeoutMs);
}

void PulseStream::wake() {
    if (mainloop_ == nullptr) return;
    pa_threaded_mainloop_lock(mainloop_);
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        tightenLocked(stream_); // the paused stream's long buffer is no more
        if (ahead_) renderAgainLocked(stream_);
        bool flushed = false;
        if (!corked_ && config_.dropQueuedSilence && idleSinceNs_ != 0 &&
            nowNs() - idleSinceNs_ > 2 * latencyNs_.load(std::memory_order_relaxed) + kSilenceOnlyNs) {
            // Idle for longer than the buffer: it holds silence only, which would delay the new sound.
            dropOperation(pa_stream_flush(stream_, nullptr, nullptr));
            flushed = true;
        }
        if (corked_) {
            corked_ = false;
            lastFillNs_.store(nowNs(), std::memory_order_relaxed); // the stall check counts from here
            // What the paused stream holds is silence: dropped, so the new sound is not queued behind it.
            if (config_.dropQueuedSilence) {
                dropOperation(pa_stream_flush(stream_, nullptr, nullptr));
                flushed = true;
            }
            dropOperation(pa_stream_cork(stream_, 0, nullptr, nullptr));
        }
        idleSinceNs_ = 0;
        if (flushed) queueUnknown_ = true;
        topUpLocked(stream_); // the command's first frames go at once
    }
    silenceOnly_.store(false, std::memory_order_relaxed);
    pa_threaded_mainloop_unlock(mainloop_);
}

void PulseStream::setOutputName(const std::string& name) {
    outputName_ = name;
    if (mainloop_ == nullptr) return;
    std::optional<std::string> target;
    if (name.empty()) {
        const std::vector<PulseSink> sinks = sinks_.sinks();
        if (!sinks.empty() && sinks.front().isDefault) target = sinks.front().sinkName;
    } else {
        target = sinks_.sinkNameOf(name);
    }
    pa_threaded_mainloop_lock(mainloop_);
    wantedOutput_ = name;
    moveWanted_ = stream_ != nullptr && target.has_value();
    if (moveWanted_) {
        moveTo_ = *target;
        if (corked_) moveLocked(); // idle: no write comes to do it
    }
    pa_threaded_mainloop_unlock(mainloop_);
}

void PulseStream::onReport(ReportKind kind, unsigned generation, StreamError error, const QString& detail) {
    pa_threaded_mainloop_lock(mainloop_);
    bool current = false;
    if (kind == ReportKind::ContextFailed) {
        current = generation == contextGeneration_;
        if (current) closeAllLocked();
    } else {
        current = generation == streamGeneration_;
        if (current && kind == ReportKind::StreamFailed) closeStreamLocked();
    }
    pa_threaded_mainloop_unlock(mainloop_);
    if (!current || state_ == State::Closed) return;
    if (kind == ReportKind::StreamReady) {
        if (state_ != State::Opening) return;
        state_ = State::Ready;
        answerTimer_->stop();
        lastFillNs_.store(nowNs(), std::memory_order_relaxed);
        stallTimer_->start();
        if (listener_ == nullptr) return;
        const auto alive = alive_;
        ++delivering_;
        listener_->streamReady();
        if (*alive) --delivering_;
        return;
    }
    fail(state_ == State::Ready ? StreamError::Lost : error, detail);
}

void PulseStream::answerTimedOut() {
    if (state_ != State::Opening) return;
    pa_threaded_mainloop_lock(mainloop_);
    closeAllLocked(); // a server that does not answer is given up altogether
    pa_threaded_mainloop_unlock(mainloop_);
    fail(StreamError::NotAnswering, QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT)));
}

void PulseStream::checkForStall() {
    if (state_ != State::Ready) {
        stallTimer_->stop();
        return;
    }
    // A running stream is asked for data at least every ~115 ms; a server that stops asking (hung, or
    // its machine stalled) must not keep a tone, and the transmitter's key, on the air.
    pa_threaded_mainloop_lock(mainloop_);
    const bool running = stream_ != nullptr && !corked_;
    const bool stalled = running && nowNs() - lastFillNs_.load(std::memory_order_relaxed) >
                                        static_cast<std::int64_t>(config_.stallTimeoutMs) * 1'000'000;
    if (stalled) closeAllLocked();
    pa_threaded_mainloop_unlock(mainloop_);
    if (stalled) fail(StreamError::NotAnswering, QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT)));
}

void PulseStream::fail(StreamError error, const QString& detail) {
    state_ = State::Closed;
    answerTimer_->stop();
    stallTimer_->stop();
    if (listener_ == nullptr) return;
    const auto alive = alive_;
    ++delivering_;
    listener_->streamFailed(error, detail); // may open again, or destroy this
    if (*alive) --delivering_;
}

// ---- Under the main loop's lock -----------------------------------------------------------------------------

void PulseStream::connectContextLocked() {
    ++contextGeneration_;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Pelmora");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "org.pelmora.Pelmora");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "org.pelmora.Pelmora");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_), "Pelmora", properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) {
        post(ReportKind::ContextFailed, contextGeneration_, StreamError::Failed, 0);
        return;
    }
    pa_context_set_state_callback(context_, &Callbacks::contextState, this);
    // A failure found at once has gone through the state callback already, unless the call itself was refused.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
        pa_context_get_state(context_) != PA_CONTEXT_FAILED) {
        const int paError = pa_context_errno(context_);
        post(ReportKind::ContextFailed, contextGeneration_, connectionError(paError), paError);
    }
}

// Asks for the default sink and every sink; the answers come in that order. One listing at a time: events
// during it list once more after it.
void PulseStream::listSinksLocked() {
    if (listing_) {
        listAgain_ = true;
        return;
    }
    listing_ = true;
    listed_.clear();
    listedDefault_.clear();
    dropOperation(pa_context_get_server_info(context_, &Callbacks::serverInfo, this));
    pa_operation* sinks = pa_context_get_sink_info_list(context_, &Callbacks::sinkInfo, this);
    if (sinks == nullptr) {
        listing_ = false; // the connection is failing: its own report follows
        return;
    }
    pa_operation_unref(sinks);
}

void PulseStream::sinksListedLocked() {
    listing_ = false;
    std::vector<PulseSink> sinks = nameSinks(std::move(listed_), listedDefault_);
    listed_.clear();
    if (streamWanted_ && stream_ == nullptr) {
        streamWanted_ = false;
        connectStreamLocked(sinks);
    }
    sinks_.publish(std::move(sinks));
    if (listAgain_) {
        listAgain_ = false;
        listSinksLocked();
    }
}

void PulseStream::connectStreamLocked(const std::vector<PulseSink>& sinks) {
    if (sinks.empty()) { // nothing to play to: the stream is not even tried
        post(ReportKind::StreamFailed, streamGeneration_, StreamError::NoOutput, PA_ERR_NOENTITY);
        return;
    }
    const char* device = nullptr; // the server's default sink
    if (!wantedOutput_.empty()) {
        const PulseSink* sink = findSink(sinks, wantedOutput_);
        if (sink == nullptr) {
            post(ReportKind::StreamFailed, streamGeneration_, StreamError::NoSuchOutput, PA_ERR_NOENTITY);
            return;
        }
        device = sink->sinkName.c_str();
    }
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    stream_ = pa_stream_new(context_, "Tones", &kSpec, &map);
    if (stream_ == nullptr) {
        const int paError = pa_context_errno(context_);
        post(ReportKind::StreamFailed, streamGeneration_, streamError(paError, device != nullptr), paError);
        return;
    }
    streamWasReady_ = false;
    corked_ = false;
    idleSinceNs_ = 0;
    pa_stream_set_state_callback(stream_, &Callbacks::streamState, this);
    pa_stream_set_write_callback(stream_, &Callbacks::write, this);
    pa_stream_set_underflow_callback(stream_, &Callbacks::underflow, this);
    bufferMs_ = config_.latencyMs;
    relaxed_ = false;
    ahead_ = false;
    const pa_buffer_attr attributes = bufferAttributes(bufferMs_);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, device, &attributes, flags, nullptr, nullptr) < 0) {
        const int paError = pa_context_errno(context_);
        post(ReportKind::StreamFailed, streamGeneration_, streamError(paError, device != nullptr), paError);
    }
}

void PulseStream::moveLocked() {
    moveWanted_ = false;
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    const char* current = pa_stream_get_device_name(stream_);
    if (current != nullptr && moveTo_ == current) return;
    dropOperation(pa_context_move_sink_input_by_name(context_, pa_stream_get_index(stream_), moveTo_.c_str(),
                                                     nullptr, nullptr));
}

void PulseStream::closeStreamLocked() {
    ++streamGeneration_;
    streamWanted_ = false;
    streamWasReady_ = false;
    moveWanted_ = false;
    corked_ = false;
    ahead_ = false;
    idleSinceNs_ = 0;
    latencyNs_.store(0, std::memory_order_relaxed);
    freeTimerLocked();
    if (stream_ == nullptr) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_); // only sends the request
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseStream::closeAllLocked() {
    closeStreamLocked();
    ++contextGeneration_;
    listing_ = listAgain_ = false;
    listed_.clear();
    sinks_.clear();
    if (context_ == nullptr) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_); // closes the socket; requests under way are dropped unanswered
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseStream::post(ReportKind kind, unsigned generation, StreamError error, int paError) {
    const QString detail = paError != 0 ? QString::fromUtf8(pa_strerror(paError)) : QString();
    QMetaObject::invokeMethod(
        mailbox_,
        [this, alive = alive_, kind, generation, error, detail] {
            if (*alive) onReport(kind, generation, error, detail);
        },
        Qt::QueuedConnection);
}

// ---- The sound thread (the main loop holds its lock while it calls these) ----------------------------------

void PulseStream::contextStateChanged(pa_context* context) {
    if (context != context_) return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(context, &Callbacks::contextEvent, this);
        dropOperation(pa_context_subscribe(
            context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr));
        listSinksLocked();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        const int paError = pa_context_errno(context);
        post(ReportKind::ContextFailed, contextGeneration_, connectionError(paError), paError);
        break;
    }
    default:
        break;
    }
}

void PulseStream::streamStateChanged(pa_stream* stream) {
    if (stream != stream_) return;
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        streamWasReady_ = true;
        queueUnknown_ = true;
        armTimerLocked(0);
        post(ReportKind::StreamReady, streamGeneration_, StreamError::Failed, 0);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED: { // killed by the server (its sink gone and nowhere to move it), or refused
        const int paError = pa_context_errno(context_);
        post(ReportKind::StreamFailed, streamGeneration_,
             streamWasReady_ ? StreamError::Lost : streamError(paError, !wantedOutput_.empty()), paError);
        break;
    }
    default:
        break;
    }
}

// The server asks for sound each time the sink has taken a good part of the buffer: proof that it is alive.
void PulseStream::fill(pa_stream* stream, std::size_t) {
    lastFillNs_.store(nowNs(), std::memory_order_relaxed);
    topUpLocked(stream);
}

void PulseStream::tick() {
    if (stream_ == nullptr || corked_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    topUpLocked(stream_);
}

void PulseStream::armTimerLocked(std::int64_t afterUs) {
    if (context_ == nullptr) return;
    const pa_usec_t at = pa_rtclock_now() + static_cast<pa_usec_t>(afterUs);
    if (timer_ == nullptr) {
        timer_ = pa_context_rttime_new(context_, at, &Callbacks::timer, this);
    } else {
        pa_context_rttime_restart(context_, timer_, at);
    }
}

void PulseStream::freeTimerLocked() {
    if (timer_ == nullptr) return;
    pa_threaded_mainloop_get_api(mainloop_)->time_free(timer_);
    timer_ = nullptr;
}

// Keeps the stream filled as far as it should be: the short buffer, or while the engine is steady as far
// ahead as aheadMs. The first new frame sounds once everything already queued has played, so the stream's
// latency says when.
void PulseStream::topUpLocked(pa_stream* stream) {
    std::int64_t queued = 0;
    EdgeNs soundsAtNs = 0;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) == 0) {
        const std::int64_t ns = negative != 0 ? 0 : static_cast<std::int64_t>(latency) * 1000;
        queued = ns * kSampleRate / 1'000'000'000;
        if (!ahead_) latencyNs_.store(ns, std::memory_order_relaxed);
        soundsAtNs = nowNs() + ns;
        queueUnknown_ = false;
    } else if (queueUnknown_) {
        // Just made or emptied, and no timing yet: the queue is empty, and the sink holds what it held.
        queueUnknown_ = false;
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        soundsAtNs = nowNs() + (timing != nullptr ? static_cast<std::int64_t>(timing->sink_usec) * 1000 : 0);
    } else {
        armTimerLocked(std::int64_t{bufferMs_} * 1000 / 4); // the timing is on its way
        return;
    }
    const std::int64_t shortBuffer = std::int64_t{bufferMs_} * kSampleRate / 1000;
    // Down to the short buffer, what was rendered ahead is about to play: a command is heard soon anyway.
    if (queued <= shortBuffer) ahead_ = false;
    const std::int64_t steady = engine_.steadyFrames();
    std::int64_t target = shortBuffer;
    if (steady != 0) {
        const std::int64_t ahead = std::int64_t{config_.aheadMs} * kSampleRate / 1000;
        target = steady == kUntilStopped ? ahead : std::min(ahead, queued + steady);
    }
    if (queued < target) write(stream, target - queued, 0, soundsAtNs);
    pauseWhenIdle(stream);
    if (corked_) return;
    // A quarter of the short buffer later; when rendered far ahead, the server's requests (each minreq
    // played) keep it filled, and the timer only stands in for them once the queue is down to the short buffer.
    const std::int64_t queuedUs = std::max(queued, target) * 1'000'000 / kSampleRate;
    armTimerLocked(std::max<std::int64_t>(std::int64_t{bufferMs_} * 1000 / 4, queuedUs - bufferMs_ * 1000));
}

void PulseStream::write(pa_stream* stream, std::int64_t frames, std::int64_t back, EdgeNs soundsAtNs) {
    std::int64_t seekBytes = -back * kBytesPerFrame;
    while (frames > 0) {
        // Once steady, what follows is rendered ahead: a command may render it again.
        const std::int64_t steady = engine_.steadyFrames();
        if (!ahead_ && steady != 0) {
            ahead_ = true;
            bookmark_ = engine_.bookmark();
            aheadFrames_ = 0;
        }
        if (ahead_ && steady == 0) return; // the end of the step is rendered once what is ahead has played
        // Short pieces until then, so that what follows a command may soon be rendered ahead.
        std::int64_t piece = ahead_ ? frames : std::min(frames, kPieceFrames);
        if (ahead_ && steady != kUntilStopped) piece = std::min(piece, steady);
        void* data = nullptr;
        std::size_t size = static_cast<std::size_t>(piece * kBytesPerFrame);
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
        size -= size % kBytesPerFrame;
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        const int pieceFrames = static_cast<int>(size / kBytesPerFrame);
        if (ahead_) {
            engine_.renderAhead(static_cast<AudioSample*>(data), pieceFrames);
            aheadFrames_ += pieceFrames;
        } else {
            engine_.render(static_cast<AudioSample*>(data), pieceFrames, soundsAtNs);
        }
        if (pa_stream_write(stream, data, size, nullptr, seekBytes, PA_SEEK_RELATIVE) < 0) return;
        seekBytes = 0;
        frames -= pieceFrames;
        if (soundsAtNs != 0) soundsAtNs += std::int64_t{pieceFrames} * 1'000'000'000 / kSampleRate;
    }
}

void PulseStream::renderAgainLocked(pa_stream* stream) {
    ahead_ = false;
    if (corked_ || pa_stream_get_state(stream) != PA_STREAM_READY) return;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) != 0 || negative != 0) return;
    // What is about to play stays as it is: as much as the short buffer holds (a command is heard as soon as
    // without rendering ahead), and at least what the sink has taken from the queue, and a little more.
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    const std::int64_t sinkFrames =
        timing != nullptr ? static_cast<std::int64_t>(timing->sink_usec) * kSampleRate / 1'000'000 : 0;
    const std::int64_t keep = std::max(std::int64_t{bufferMs_} * kSampleRate / 1000, sinkFrames + kSinkMarginFrames);
    const std::int64_t queued = static_cast<std::int64_t>(latency) * kSampleRate / 1'000'000;
    const std::int64_t back = std::min(aheadFrames_, queued - keep);
    if (back <= 0) return; // what was rendered ahead is being played: the next top-up takes the command
    if (!engine_.returnTo(bookmark_, aheadFrames_ - back)) return;
    const std::int64_t soundsAtNs =
        nowNs() + static_cast<std::int64_t>(latency) * 1000 - back * 1'000'000'000 / kSampleRate;
    write(stream, back, back, soundsAtNs);
    rendersAgain_.fetch_add(1, std::memory_order_relaxed);
    topUpLocked(stream);
}

pa_buffer_attr PulseStream::bufferAttributes(int bufferMs) const {
    // The server's buffer holds up to what is rendered ahead; the stream itself keeps it filled only as far
    // as it should be (topUpLocked), on its own timer. With PA_STREAM_ADJUST_LATENCY the sink is given
    // (tlength - 2 minreq) / 2 of it: half the short buffer. The server asks for more only each minreq, so
    // a steady tone wakes this thread a few times a second. It starts playing a few milliseconds in.
    const int totalMs = std::max(bufferMs, config_.aheadMs);
    const int requestMs = std::max(1, (totalMs - bufferMs / 2) / 2);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(totalMs * PA_USEC_PER_MSEC, &kSpec));
    attributes.prebuf = static_cast<std::uint32_t>(pa_usec_to_bytes(bufferMs * PA_USEC_PER_MSEC / 4, &kSpec));
    attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(requestMs * PA_USEC_PER_MSEC, &kSpec));
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    return attributes;
}

void PulseStream::tightenLocked(pa_stream* stream) {
    if (!relaxed_) return;
    relaxed_ = false;
    const pa_buffer_attr attributes = bufferAttributes(bufferMs_);
    dropOperation(pa_stream_set_buffer_attr(stream, &attributes, nullptr, nullptr));
}

void PulseStream::ranDry(pa_stream*) {
    // The machine held the server or this thread up for longer than the buffer: silence went on the air.
    // A longer buffer rides out the next such stall (a press is heard that much later).
    underruns_.fetch_add(1, std::memory_order_relaxed);
    if (!relaxed_) bufferMs_ = std::min(bufferMs_ * 2, std::max(config_.mostLatencyMs, bufferMs_));
}

void PulseStream::pauseWhenIdle(pa_stream* stream) {
    const std::int64_t now = nowNs();
    silenceOnly_.store(engine_.idle() && (corked_ || (idleSinceNs_ != 0 &&
                                                       now - idleSinceNs_ > 2 * latencyNs_.load(std::memory_order_relaxed) +
                                                                                 kSilenceOnlyNs)),
                       std::memory_order_relaxed);
    if (!engine_.idle()) {
        idleSinceNs_ = 0;
        return;
    }
    tightenLocked(stream);
    // Between playbacks, once what was rendered last has left the sound card: none is cut in two.
    if (moveWanted_ && idleSinceNs_ != 0 &&
        now - idleSinceNs_ >= 2 * latencyNs_.load(std::memory_order_relaxed) + kMoveSettleNs)
        moveLocked();
    if (idleSinceNs_ == 0) {
        idleSinceNs_ = now;
    } else if (!corked_ && now - idleSinceNs_ >= std::int64_t{config_.idleCorkMs} * 1'000'000) {
        // Paused, and with a long buffer: a paused stream's short one would still keep the sink waking
        // every few milliseconds.
        corked_ = true;
        silenceOnly_.store(true, std::memory_order_relaxed);
        relaxed_ = true;
        const pa_buffer_attr attributes = bufferAttributes(config_.idleLatencyMs);
        dropOperation(pa_stream_set_buffer_attr(stream, &attributes, nullptr, nullptr));
        dropOperation(pa_stream_cork(stream, 1, nullptr, nullptr));
    }
}
