#include "audio/device/RtAudioOutput.h"

#include "audio/device/RtAudioDevices.h"
#include "audio/SoftEdges.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

bool formatIsPlayable(const PcmFormat& f) {
    return f.formatTag == 1 && f.bitsPerSample == 16 && (f.channels == 1 || f.channels == 2) &&
           f.blockAlign == f.channels * 2 && f.samplesPerSec > 0 &&
           f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

// PulseAudio's simple API, which RtAudio uses, fills a new stream about 200 ms ahead unless the
// client sets PULSE_LATENCY_MSEC, read while the stream connects. It is set only for that moment,
// so child processes do not inherit it, and never over the user's own setting.
class ScopedPulseLatency {
public:
    explicit ScopedPulseLatency(unsigned ms) {
        if (ms == 0 || std::getenv("PULSE_LATENCY_MSEC") != nullptr) return;
        set_ = ::setenv("PULSE_LATENCY_MSEC", std::to_string(ms).c_str(), 0) == 0;
    }
    ~ScopedPulseLatency() {
        if (set_) ::unsetenv("PULSE_LATENCY_MSEC");
    }
    ScopedPulseLatency(const ScopedPulseLatency&) = delete;
    ScopedPulseLatency& operator=(const ScopedPulseLatency&) = delete;

private:
    bool set_ = false;
};

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// How long the stream's clock is watched after the stream starts before any playback is placed on
// it: the sound system first takes a burst of frames to fill its buffer, then its own pace shows how
// far ahead of the clock the audio thread runs (on PulseAudio's null sink: ~100 ms, in rounds of
// 50 ms; the furthest ahead it gets later is within a few ms of what it reaches in the first round).
constexpr std::int64_t kSettleNs = 50'000'000;
// Room left between the audio thread and the clock once settled: the audio thread's pace varies a
// little (scheduling, the server's wake-ups) and each time it gets ahead of the clock the clock has
// to move, which lengthens whatever plays or pauses at that moment by as much.
constexpr std::int64_t kClockMarginNs = 10'000'000;
// What reset may keep of the headers to play it out: more than the stream is ever ahead of the clock.
constexpr std::int64_t kTailExtraMs = 1000;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Frames in `ns` nanoseconds at `rate`, rounded down (also below zero).
std::int64_t framesIn(std::int64_t ns, std::uint32_t rate) {
    std::int64_t seconds = ns / kNsPerSecond, rest = ns % kNsPerSecond;
    if (rest < 0) {
        rest += kNsPerSecond;
        --seconds;
    }
    return seconds * rate + rest * rate / kNsPerSecond;
}

// Nanoseconds that `frames` frames last at `rate`, rounded up, so that framesIn(nsOf(f)) == f.
std::int64_t nsOf(std::int64_t frames, std::uint32_t rate) {
    std::int64_t seconds = frames / rate, rest = frames % rate;
    if (rest < 0) {
        rest += rate;
        --seconds;
    }
    return seconds * kNsPerSecond + (rest * kNsPerSecond + rate - 1) / rate;
}

bool sameFormat(const PcmFormat& a, const PcmFormat& b) {
    return a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.bitsPerSample == b.bitsPerSample && a.blockAlign == b.blockAlign;
}

} // namespace

struct RtAudioOutput::Stream {
    RtAudioOutput* owner = nullptr;
    std::unique_ptr<RtAudio> rtaudio;

    // Abort drops what the server still holds; closing joins the audio thread.
    void stop() {
        try {
            if (rtaudio->isStreamRunning()) rtaudio->abortStream();
            if (rtaudio->isStreamOpen()) rtaudio->closeStream();
        } catch (const std::exception&) {
        }
    }
};

struct RtAudioOutput::Callbacks {
    // The stream whose audio thread this is, so that the error callback (which RtAudio gives no user
    // data) knows which stream failed. Errors raised on any other thread come from our own calls.
    static inline thread_local Stream* tStream = nullptr;

    static int audio(void* output, void*, unsigned frames, double, RtAudioStreamStatus, void* user) {
        auto* stream = static_cast<Stream*>(user);
        tStream = stream;
        return stream->owner->render(static_cast<unsigned char*>(output), frames);
    }

    // On the audio thread an error means the stream can no longer play, except an ALSA underrun,
    // which RtAudio recovers from.
    static void error(RtAudioError::Type type, const std::string& text) {
        if (tStream == nullptr) return;
        if (type == RtAudioError::WARNING && text.find("underrun") != std::string::npos) return;
        tStream->owner->deviceLost();
    }
};

RtAudioOutput::RtAudioOutput(RtAudioOutputConfig config)
    : config_(std::move(config)), queue_(8), notes_(16), spans_(16) {
    quietAlsaMessages();
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        notifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { deliver(); });
    }
    idleTimer_ = new QTimer;
    idleTimer_->setSingleShot(true);
    QObject::connect(idleTimer_, &QTimer::timeout, idleTimer_, [this] { idleTimeout(); });
}

RtAudioOutput::~RtAudioOutput() {
    *alive_ = false;
    if (stream_) stream_->stop(); // no audio callback after this
    delete idleTimer_;
    if (notifier_ != nullptr) {
        notifier_->setEnabled(false);
        if (delivering_ > 0) {
            notifier_->deleteLater(); // destroyed by a client from inside the notifier's signal
        } else {
            delete notifier_;
        }
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::uint32_t RtAudioOutput::open(const PcmFormat& format, AudioOutputClient* client, EdgeNs startAt) {
    if (open_) return kDeviceErrorBusy; // one playback at a time
    if (!formatIsPlayable(format)) return kDeviceErrorBadFormat;
    if (wakeFd_ < 0) return kDeviceErrorUnspecified;
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        lost = lost_;
    }
    // A stream that failed while idle (its server gone) is noticed here: a new one is tried. So is a
    // stream on an output no longer chosen.
    if (stream_ && (lost || !sameFormat(format, streamFormat_) || streamOutputName_ != config_.outputName))
        dropStream();
    std::unique_ptr<Stream> fresh;
    if (!stream_) {
        std::uint32_t result = kDeviceOk;
        fresh = openStream(format, result);
        if (!fresh) return result;
        std::lock_guard lock(mutex_); // its audio thread waits for startStream
        lost_ = false;
        rate_ = format.samplesPerSec;
        blockAlign_ = format.blockAlign;
        rendered_ = 0;
        firstCallbackNs_ = 0;
        settled_ = false;
        settledNs_ = 0;
        originNs_ = 0;
        prevEnd_ = 0;
        spans_.clear();
        tail_.assign(static_cast<std::size_t>(framesIn((config_.latencyMs + kTailExtraMs) * 1'000'000, rate_)) *
                         blockAlign_,
                     0);
        tailRead_ = tailBytes_ = 0;
    }
    {
        std::lock_guard lock(mutex_);
        ++playback_;
        client_ = client;
        queue_.clear();
        frontOffset_ = 0;
        startRenderedNs_.store(0);
        reserveLocked(0);
        spans_.reserve(spans_.size() + 1);
        Span span;
        span.begun = true;
        span.begunNs = startAt == kEdgeNow ? nowNs() : startAt;
        spans_.push(span);
        live_ = true;
        postLocked(NoteKind::Open);
    }
    if (fresh) {
        try {
            fresh->rtaudio->startStream();
        } catch (const std::exception&) {
            fresh->stop();
            std::lock_guard lock(mutex_); // withdraws what this playback raised: a failed open tells nothing
            while (!notes_.empty() && notes_.back().playback == playback_) notes_.dropBack();
            spans_.clear();
            live_ = false;
            return kDeviceErrorUnspecified;
        }
        stream_ = std::move(fresh);
        streamFormat_ = format;
        streamOutputName_ = config_.outputName;
    }
    open_ = true;
    idleTimer_->stop();
    wake();
    return kDeviceOk;
}

// Opens a stream on the chosen output of the first sound system that has it. RtAudio keeps
// PulseAudio's device list from the last time the server answered, so a server that has gone away
// shows only when connecting; the next sound system is tried then.
std::unique_ptr<RtAudioOutput::Stream> RtAudioOutput::openStream(const PcmFormat& format, std::uint32_t& result) {
    bool anyOutput = false, unreachable = false;
    for (RtAudio::Api api : kApiPreference) {
        if (!apiCompiled(api)) continue;
        try {
            auto rtaudio = std::make_unique<RtAudio>(api);
            rtaudio->showWarnings(false);
            const std::vector<RtAudio::DeviceInfo> infos = listDevices(*rtaudio);
            anyOutput = anyOutput || chooseDevice(infos, {}) < infos.size();
            const std::size_t device = chooseDevice(infos, config_.outputName);
            if (device == infos.size()) continue;
            if (!deviceAccepts(infos[device], format)) {
                result = kDeviceErrorBadFormat;
                return nullptr;
            }
            auto stream = std::make_unique<Stream>();
            stream->owner = this;
            RtAudio::StreamParameters parameters;
            parameters.deviceId = static_cast<unsigned>(device);
            parameters.nChannels = format.channels;
            RtAudio::StreamOptions options;
            options.streamName = "Pelmora";
            unsigned frames = config_.bufferFrames;
            try {
                ScopedPulseLatency latency(config_.latencyMs);
                errno = 0;
                rtaudio->openStream(&parameters, nullptr, RTAUDIO_SINT16, format.samplesPerSec, &frames,
                                    &Callbacks::audio, stream.get(), &options, &Callbacks::error);
            } catch (const RtAudioError& error) {
                result = openFailure(error.getMessage(), api == RtAudio::LINUX_ALSA && errno == EBUSY);
                if (result != kDeviceErrorNoDriver) return nullptr;
                unreachable = true;
                continue;
            }
            stream->rtaudio = std::move(rtaudio);
            result = kDeviceOk;
            return stream;
        } catch (const std::exception&) {
            result = kDeviceErrorUnspecified;
            return nullptr;
        }
    }
    result = anyOutput && !unreachable && !config_.outputName.empty() ? kDeviceErrorBadId : kDeviceErrorNoDriver;
    return nullptr;
}

// UI thread: closes the stream at once; what it still had to play is dropped.
void RtAudioOutput::dropStream() {
    if (!stream_) return;
    stream_->stop(); // joins the audio thread
    stream_.reset();
    std::lock_guard lock(mutex_);
    spans_.clear();
    live_ = false;
    tailRead_ = tailBytes_ = 0;
}

void RtAudioOutput::setOutputName(std::string name) {
    config_.outputName = std::move(name);
    if (open_ || !stream_ || streamOutputName_ == config_.outputName) return;
    bool drained = false;
    {
        std::lock_guard lock(mutex_);
        drained = spans_.empty(); // the last playback has played out
    }
    if (drained) dropStream();
}

void RtAudioOutput::idleTimeout() {
    if (!open_) dropStream();
}

void RtAudioOutput::prepare(ChunkHeader*) {} // nothing to lock or map on this platform

void RtAudioOutput::unprepare(ChunkHeader*) {}

void RtAudioOutput::write(ChunkHeader* header) {
    if (!open_ || header == nullptr) return;
    std::lock_guard lock(mutex_);
    reserveLocked(1);
    queue_.push(header);
    if (live_ && !spans_.back().begun) { // the first sound after a reset begins now
        spans_.back().begun = true;
        spans_.back().begunNs = nowNs();
    }
}

void RtAudioOutput::reset(EdgeNs stopAt) {
    if (!open_) return;
    const std::int64_t at = stopAt == kEdgeNow ? nowNs() : stopAt;
    {
        std::lock_guard lock(mutex_);
        cutLiveLocked(at);
        spans_.reserve(spans_.size() + 1);
        spans_.push(Span{}); // where writes after the reset go
        live_ = true;
    }
    wake();
}

AudioOutputDevice::SoundDelay RtAudioOutput::soundDelay() const {
    // What is kept in hand for late edges and the clock's margin, then the sound server's buffer: filled up
    // to the latency asked for, it holds at least about half of it between refills (measured with a null
    // sink: 140 ms from an edge to the sink with the 160 ms that all three could make).
    const EdgeNs inHand = static_cast<EdgeNs>(config_.edgeToleranceMs) * 1'000'000 + kClockMarginNs;
    const EdgeNs server = static_cast<EdgeNs>(config_.latencyMs) * 1'000'000;
    return {inHand + server / 2, inHand + server};
}

void RtAudioOutput::close() {
    if (!open_) return;
    open_ = false;
    const std::int64_t now = nowNs();
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        cutLiveLocked(now); // the client should have reset first; a close ends the sound all the same
        reserveLocked(0);
        postLocked(NoteKind::Close);
        lost = lost_;
    }
    wake();
    if (lost) {
        dropStream();
    } else {
        idleTimer_->start(static_cast<int>(config_.idleCloseMs));
    }
}

bool RtAudioOutput::soundPending() const {
    if (open_) return true;
    if (!stream_) return false;
    std::lock_guard lock(mutex_);
    return !lost_ && !spans_.empty();
}

void RtAudioOutput::drain() {
    if (open_ || !stream_) return;
    idleTimer_->stop();
    try {
        // Unlike the abort in dropStream, a stop lets the sound system play out what it holds.
        if (stream_->rtaudio->isStreamRunning()) stream_->rtaudio->stopStream();
    } catch (const std::exception&) {
    }
    dropStream();
}

std::chrono::steady_clock::time_point RtAudioOutput::playbackStartTime() const {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(startRenderedNs_.load()));
}

// Ends the open playback at the frame due at `timeNs`: what its headers hold up to there is copied to
// the tail store (it plays on from there), and every header is handed back.
void RtAudioOutput::cutLiveLocked(std::int64_t timeNs) {
    if (!live_) return;
    live_ = false;
    Span& span = spans_.back();
    if (!span.begun) { // nothing written since the last reset
        spans_.dropBack();
        returnQueuedLocked();
        return;
    }
    span.keep = framesIn(timeNs - span.begunNs, rate_);
    if (span.keep < span.played) { // its frame has gone already: the end is as early as still possible
        lateEdges_.fetch_add(1);
        span.keep = span.played;
    }
    std::size_t wanted = static_cast<std::size_t>(span.keep - span.played) * blockAlign_;
    wanted = std::min(wanted, (tail_.size() - tailBytes_) / blockAlign_ * blockAlign_);
    std::size_t stored = 0;
    while (stored < wanted) { // into the ring, in at most two pieces
        const std::size_t at = (tailRead_ + tailBytes_) % tail_.size();
        const std::size_t piece = std::min(wanted - stored, tail_.size() - at);
        const std::size_t got = copyFromQueueLocked(tail_.data() + at, piece);
        tailBytes_ += got;
        stored += got;
        if (got < piece) break; // no more written
    }
    if (stored % blockAlign_ != 0) { // a header that ended inside a frame: that frame is not kept
        tailBytes_ -= stored % blockAlign_;
        stored -= stored % blockAlign_;
    }
    span.stored = static_cast<std::int64_t>(stored / blockAlign_);
    fadeOutStoredLocked(span.stored);
    if (span.start < 0 && span.stored == 0) spans_.dropBack(); // nothing of it would sound
    returnQueuedLocked();
}

// Soft edges: the playback's last frames, the newest `frames` of the tail store, fade out. An end that came
// so late that fewer frames are still in hand fades over those.
void RtAudioOutput::fadeOutStoredLocked(std::int64_t frames) {
    const int edge = static_cast<int>(std::min<std::int64_t>(fadeOutFrames_, frames));
    if (edge <= 0 || blockAlign_ != kBytesPerFrame) return;
    for (int fromEnd = 0; fromEnd < edge; ++fromEnd) {
        const std::size_t back = static_cast<std::size_t>(fromEnd + 1) * blockAlign_;
        const std::size_t at = (tailRead_ + tailBytes_ + tail_.size() - back) % tail_.size();
        AudioSample frame[kChannels];
        std::memcpy(frame, tail_.data() + at, sizeof frame);
        scaleFrame(frame, softEdgeGain(fromEnd, edge));
        std::memcpy(tail_.data() + at, frame, sizeof frame);
    }
}

// Copies up to `bytes` bytes of the written headers, oldest first, raising Done for each header
// finished. Returns the bytes copied (fewer when the headers run out).
std::size_t RtAudioOutput::copyFromQueueLocked(unsigned char* out, std::size_t bytes) {
    std::size_t copied = 0;
    while (copied < bytes && !queue_.empty()) {
        ChunkHeader* header = queue_.front();
        const std::size_t length = header->data != nullptr ? header->bufferLength : 0;
        const std::size_t n = std::min(length - std::min(frontOffset_, length), bytes - copied);
        if (n > 0) {
            std::memcpy(out + copied, reinterpret_cast<const unsigned char*>(header->data) + frontOffset_, n);
            copied += n;
            frontOffset_ += n;
        }
        if (frontOffset_ >= length) {
            ChunkHeader* finished = nullptr;
            queue_.pop(finished);
            frontOffset_ = 0;
            postLocked(NoteKind::Done, finished);
            notified_ = true;
        }
    }
    return copied;
}

// Audio thread: ties the stream to the clock. `boundNs` is the latest origin that puts the block
// about to be rendered wholly before the clock's present frame.
void RtAudioOutput::followClockLocked(std::int64_t timeNs, std::int64_t frames) {
    const std::int64_t boundNs = timeNs - nsOf(rendered_ + frames, rate_);
    if (settled_) {
        // The audio thread got ahead of the clock (the sound server asked for more at once, as after
        // its buffer ran dry): the clock moves, and with it whatever plays or pauses now.
        if (boundNs < originNs_ && !spans_.empty()) lateEdges_.fetch_add(1);
        originNs_ = std::min(originNs_, boundNs);
        return;
    }
    if (firstCallbackNs_ == 0) {
        firstCallbackNs_ = timeNs;
        originNs_ = boundNs;
    }
    originNs_ = std::min(originNs_, boundNs);
    if (timeNs - firstCallbackNs_ >= kSettleNs) {
        // The frames due at a moment are handed over a margin and the edge tolerance later: an edge
        // whose call comes that late still finds its frame not yet handed over.
        originNs_ -= kClockMarginNs + static_cast<std::int64_t>(config_.edgeToleranceMs) * 1'000'000;
        settled_ = true;
        settledNs_ = timeNs;
    }
}

// Audio thread: fixes the stream frame where `span` begins, if that falls before `end`: the frame
// due when it began, or later if the previous span is not over by then. A span begun before the
// stream could place it (the stream had not settled, or the client wrote late) moves the clock:
// everything after it is delayed alike, so no later length or gap changes.
bool RtAudioOutput::fixStartLocked(Span& span, bool live, std::int64_t pos, std::int64_t end) {
    if (!settled_ || !span.begun) return false;
    if (live && queue_.empty()) return false; // it begins with its first written frame
    std::int64_t wanted = framesIn(span.begunNs - originNs_, rate_);
    if (wanted < pos) {
        // Its frame has gone already. On a stream that had settled when the span began, that is an edge
        // come later than the tolerance; the first playback of a new stream is placed so by design.
        if (span.begunNs >= settledNs_) lateEdges_.fetch_add(1);
        originNs_ = span.begunNs - nsOf(pos, rate_);
        wanted = pos;
    }
    const std::int64_t start = std::max(wanted, prevEnd_);
    if (start >= end) return false;
    span.start = start;
    if (live) startRenderedNs_.store(nowNs());
    return true;
}

// Audio thread: fills `frames` frames of the stream: silence, and the spans where they fall. The
// result is RtAudio's: 0 go on, 2 abort (the stream failed).
int RtAudioOutput::render(unsigned char* out, std::size_t frames) {
    std::size_t filled = 0, bytes = 0;
    int result = 0;
    {
        std::lock_guard lock(mutex_);
        bytes = frames * blockAlign_;
        notified_ = false;
        if (lost_) {
            result = 2;
        } else {
            followClockLocked(nowNs(), static_cast<std::int64_t>(frames));
            std::int64_t pos = rendered_;
            const std::int64_t end = rendered_ + static_cast<std::int64_t>(frames);
            while (pos < end && !spans_.empty()) {
                Span& span = spans_.front();
                const bool live = live_ && spans_.size() == 1;
                if (span.start < 0 && !fixStartLocked(span, live, pos, end)) break;
                if (pos < span.start) { // silence before it
                    const std::int64_t n = std::min(span.start, end) - pos;
                    std::memset(out + filled, 0, static_cast<std::size_t>(n) * blockAlign_);
                    filled += static_cast<std::size_t>(n) * blockAlign_;
                    pos += n;
                    continue;
                }
                if (live) { // open-ended: the written headers, silence while none is queued
                    const std::size_t wanted = static_cast<std::size_t>(end - pos) * blockAlign_;
                    const std::size_t got = copyFromQueueLocked(out + filled, wanted);
                    std::memset(out + filled + got, 0, wanted - got);
                    filled += wanted;
                    span.played += end - pos;
                    pos = end;
                    continue;
                }
                const std::int64_t n = std::min({end - pos, span.keep - span.played, span.stored});
                for (std::size_t left = static_cast<std::size_t>(n) * blockAlign_; left > 0;) {
                    const std::size_t piece = std::min(left, tail_.size() - tailRead_);
                    std::memcpy(out + filled, tail_.data() + tailRead_, piece);
                    tailRead_ = (tailRead_ + piece) % tail_.size();
                    tailBytes_ -= piece;
                    filled += piece;
                    left -= piece;
                }
                span.played += n;
                span.stored -= n;
                pos += n;
                if (span.stored == 0 || span.played >= span.keep) { // played out
                    const std::size_t leftover = static_cast<std::size_t>(span.stored) * blockAlign_;
                    tailRead_ = (tailRead_ + leftover) % tail_.size();
                    tailBytes_ -= leftover;
                    prevEnd_ = span.start + span.keep;
                    Span done;
                    spans_.pop(done);
                }
            }
            rendered_ = end;
        }
    }
    std::memset(out + filled, 0, bytes - filled);
    if (notified_) wake();
    return result;
}

// Audio thread: the stream failed. An open playback's client learns it and gets its headers back;
// an idle stream is replaced at the next open.
void RtAudioOutput::deviceLost() {
    {
        std::lock_guard lock(mutex_);
        if (lost_) return;
        lost_ = true;
        if (!live_) return;
        postLocked(NoteKind::Error);
        returnQueuedLocked();
    }
    wake();
}

void RtAudioOutput::postLocked(NoteKind kind, ChunkHeader* header) {
    // reserveLocked keeps room for a Done per queued header plus an Error and a Close.
    notes_.push(Note{kind, playback_, client_, header});
}

void RtAudioOutput::returnQueuedLocked() {
    ChunkHeader* header = nullptr;
    while (queue_.pop(header)) postLocked(NoteKind::Done, header);
    frontOffset_ = 0;
}

// UI thread: grows the rings (rarely: only beyond 8 queued headers) so that the audio thread never
// finds them full.
void RtAudioOutput::reserveLocked(std::size_t extraHeaders) {
    queue_.reserve(queue_.size() + extraHeaders);
    notes_.reserve(notes_.size() + queue_.size() + extraHeaders + 3);
}

void RtAudioOutput::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

// UI thread: hands the raised notifications to their clients, oldest first. A client may write,
// reset, close, run a nested event loop or even destroy this device from inside its handler.
void RtAudioOutput::deliver() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    const std::shared_ptr<bool> alive = alive_;
    ++delivering_;
    for (;;) {
        Note note;
        {
            std::lock_guard lock(mutex_);
            if (!notes_.pop(note)) break;
        }
        // Nothing of a playback is delivered after its Close.
        if (note.playback <= closedUpto_ || note.client == nullptr) continue;
        switch (note.kind) {
        case NoteKind::Open: note.client->deviceOpened(); break;
        case NoteKind::Done: note.client->chunkPlayed(note.header); break;
        case NoteKind::Error: note.client->deviceLost(kDeviceErrorNoDriver); break;
        case NoteKind::Close:
            closedUpto_ = note.playback;
            note.client->deviceClosed();
            break;
        }
        if (!*alive) return;
    }
    --delivering_;
}
