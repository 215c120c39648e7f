#include "audio/device/RtAudioWaveOut.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <alsa/asoundlib.h>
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

// The sound systems tried, in order. PulseAudio comes first (PipeWire desktops serve it too); RtAudio's
// own order would try JACK first and, with no JACK server, take ~70 ms to learn that.
constexpr RtAudio::Api kApiPreference[] = {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK};

// ALSA reports a missing card with a dozen lines on stderr before RtAudio even sees the failure.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

bool FormatIsPlayable(const WaveFormat& f) {
    return f.format_tag == 1 && f.bits_per_sample == 16 && (f.channels == 1 || f.channels == 2) &&
           f.block_align == f.channels * 2 && f.samples_per_sec > 0 &&
           f.avg_bytes_per_sec == f.samples_per_sec * f.block_align;
}

bool Compiled(RtAudio::Api api) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

std::vector<RtAudio::DeviceInfo> ListDevices(RtAudio& rtaudio) {
    const unsigned count = rtaudio.getDeviceCount();
    std::vector<RtAudio::DeviceInfo> infos(count);
    for (unsigned i = 0; i < count; ++i) infos[i] = rtaudio.getDeviceInfo(i);
    return infos;
}

// The index of the output to play to in `infos`, or infos.size() when there is none. (Not
// getDefaultOutputDevice(): it lists the devices all over again.)
std::size_t ChooseDevice(const std::vector<RtAudio::DeviceInfo>& infos, const std::string& name) {
    for (std::size_t i = 0; i < infos.size() && name.empty(); ++i) {
        if (infos[i].outputChannels > 0 && infos[i].isDefaultOutput) return i;
    }
    for (std::size_t i = 0; i < infos.size(); ++i) {
        if (infos[i].outputChannels > 0 && (name.empty() || infos[i].name == name)) return i;
    }
    return infos.size();
}

bool Accepts(const RtAudio::DeviceInfo& info, const WaveFormat& format) {
    const auto& rates = info.sampleRates;
    return info.outputChannels >= format.channels &&
           (rates.empty() || std::find(rates.begin(), rates.end(), format.samples_per_sec) != rates.end());
}

// RtAudio says why an open failed only in words.
std::uint32_t OpenFailure(const std::string& text, bool busy) {
    if (busy) return kWaveErrorAllocated;
    if (text.find("unsupported") != std::string::npos || text.find("not supported") != std::string::npos)
        return kWaveErrorBadFormat;
    if (text.find("error connecting") != std::string::npos) return kWaveErrorNoDriver; // no server
    return kWaveErrorUnspecified;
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

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Frames in `ns` nanoseconds at `rate`, rounded down (also below zero).
std::int64_t FramesIn(std::int64_t ns, std::uint32_t rate) {
    std::int64_t seconds = ns / kNsPerSecond, rest = ns % kNsPerSecond;
    if (rest < 0) {
        rest += kNsPerSecond;
        --seconds;
    }
    return seconds * rate + rest * rate / kNsPerSecond;
}

// Nanoseconds that `frames` frames last at `rate`, rounded up, so that FramesIn(NsOf(f)) == f.
std::int64_t NsOf(std::int64_t frames, std::uint32_t rate) {
    std::int64_t seconds = frames / rate, rest = frames % rate;
    if (rest < 0) {
        rest += rate;
        --seconds;
    }
    return seconds * kNsPerSecond + (rest * kNsPerSecond + rate - 1) / rate;
}

bool SameFormat(const WaveFormat& a, const WaveFormat& b) {
    return a.channels == b.channels && a.samples_per_sec == b.samples_per_sec &&
           a.bits_per_sample == b.bits_per_sample && a.block_align == b.block_align;
}

} // namespace

struct RtAudioWaveOut::Stream {
    RtAudioWaveOut* owner = nullptr;
    std::unique_ptr<RtAudio> rtaudio;

    // Abort drops what the server still holds; closing joins the audio thread.
    void Stop() {
        try {
            if (rtaudio->isStreamRunning()) rtaudio->abortStream();
            if (rtaudio->isStreamOpen()) rtaudio->closeStream();
        } catch (const std::exception&) {
        }
    }
};

struct RtAudioWaveOut::Callbacks {
    // The stream whose audio thread this is, so that the error callback (which RtAudio gives no user
    // data) knows which stream failed. Errors raised on any other thread come from our own calls.
    static inline thread_local Stream* t_stream = nullptr;

    static int Audio(void* output, void*, unsigned frames, double, RtAudioStreamStatus, void* user) {
        auto* stream = static_cast<Stream*>(user);
        t_stream = stream;
        return stream->owner->Render(static_cast<unsigned char*>(output), frames);
    }

    // On the audio thread an error means the stream can no longer play, except an ALSA underrun,
    // which RtAudio recovers from.
    static void Error(RtAudioError::Type type, const std::string& text) {
        if (t_stream == nullptr) return;
        if (type == RtAudioError::WARNING && text.find("underrun") != std::string::npos) return;
        t_stream->owner->DeviceLost();
    }
};

RtAudioWaveOut::RtAudioWaveOut(RtAudioWaveOutConfig config)
    : config_(std::move(config)), queue_(8), notes_(16), spans_(16) {
    static std::once_flag quiet_alsa;
    std::call_once(quiet_alsa, [] { snd_lib_error_set_handler(QuietAlsa); });
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ >= 0) {
        notifier_ = new QSocketNotifier(wake_fd_, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { Deliver(); });
    }
    idle_timer_ = new QTimer;
    idle_timer_->setSingleShot(true);
    QObject::connect(idle_timer_, &QTimer::timeout, idle_timer_, [this] { IdleTimeout(); });
}

RtAudioWaveOut::~RtAudioWaveOut() {
    *alive_ = false;
    if (stream_) stream_->Stop(); // no audio callback after this
    delete idle_timer_;
    if (notifier_ != nullptr) {
        notifier_->setEnabled(false);
        if (delivering_ > 0) {
            notifier_->deleteLater(); // destroyed by a client from inside the notifier's signal
        } else {
            delete notifier_;
        }
    }
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

std::uint32_t RtAudioWaveOut::open(const WaveFormat& format, WaveOutClient* client) {
    if (open_) return kWaveErrorAllocated; // one playback at a time
    if (!FormatIsPlayable(format)) return kWaveErrorBadFormat;
    if (wake_fd_ < 0) return kWaveErrorUnspecified;
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        lost = lost_;
    }
    // A stream that failed while idle (its server gone) is noticed here: a new one is tried.
    if (stream_ && (lost || !SameFormat(format, stream_format_))) DropStream();
    std::unique_ptr<Stream> fresh;
    if (!stream_) {
        std::uint32_t result = kWaveOk;
        fresh = OpenStream(format, result);
        if (!fresh) return result;
        std::lock_guard lock(mutex_); // its audio thread waits for startStream
        lost_ = false;
        rate_ = format.samples_per_sec;
        block_align_ = format.block_align;
        rendered_ = 0;
        first_callback_ns_ = 0;
        settled_ = false;
        origin_ns_ = 0;
        prev_end_ = 0;
        spans_.clear();
        tail_.assign(static_cast<std::size_t>(FramesIn((config_.latency_ms + kTailExtraMs) * 1'000'000, rate_)) *
                         block_align_,
                     0);
        tail_read_ = tail_bytes_ = 0;
    }
    {
        std::lock_guard lock(mutex_);
        ++playback_;
        client_ = client;
        queue_.clear();
        front_offset_ = 0;
        start_rendered_ns_.store(0);
        ReserveLocked(0);
        spans_.reserve(spans_.size() + 1);
        Span span;
        span.begun = true;
        span.begun_ns = NowNs();
        spans_.push(span);
        live_ = true;
        PostLocked(NoteKind::Open);
    }
    if (fresh) {
        try {
            fresh->rtaudio->startStream();
        } catch (const std::exception&) {
            fresh->Stop();
            std::lock_guard lock(mutex_); // withdraws what this playback raised: a failed open tells nothing
            while (!notes_.empty() && notes_.back().playback == playback_) notes_.drop_back();
            spans_.clear();
            live_ = false;
            return kWaveErrorUnspecified;
        }
        stream_ = std::move(fresh);
        stream_format_ = format;
    }
    open_ = true;
    idle_timer_->stop();
    Wake();
    return kWaveOk;
}

// Opens a stream on the chosen output of the first sound system that has it. RtAudio keeps
// PulseAudio's device list from the last time the server answered, so a server that has gone away
// shows only when connecting; the next sound system is tried then.
std::unique_ptr<RtAudioWaveOut::Stream> RtAudioWaveOut::OpenStream(const WaveFormat& format, std::uint32_t& result) {
    bool any_output = false, unreachable = false;
    for (RtAudio::Api api : kApiPreference) {
        if (!Compiled(api)) continue;
        try {
            auto rtaudio = std::make_unique<RtAudio>(api);
            rtaudio->showWarnings(false);
            const std::vector<RtAudio::DeviceInfo> infos = ListDevices(*rtaudio);
            any_output = any_output || ChooseDevice(infos, {}) < infos.size();
            const std::size_t device = ChooseDevice(infos, config_.output_name);
            if (device == infos.size()) continue;
            if (!Accepts(infos[device], format)) {
                result = kWaveErrorBadFormat;
                return nullptr;
            }
            auto stream = std::make_unique<Stream>();
            stream->owner = this;
            RtAudio::StreamParameters parameters;
            parameters.deviceId = static_cast<unsigned>(device);
            parameters.nChannels = format.channels;
            RtAudio::StreamOptions options;
            options.streamName = "Pelmora";
            unsigned frames = config_.buffer_frames;
            try {
                ScopedPulseLatency latency(config_.latency_ms);
                errno = 0;
                rtaudio->openStream(&parameters, nullptr, RTAUDIO_SINT16, format.samples_per_sec, &frames,
                                    &Callbacks::Audio, stream.get(), &options, &Callbacks::Error);
            } catch (const RtAudioError& error) {
                result = OpenFailure(error.getMessage(), api == RtAudio::LINUX_ALSA && errno == EBUSY);
                if (result != kWaveErrorNoDriver) return nullptr;
                unreachable = true;
                continue;
            }
            stream->rtaudio = std::move(rtaudio);
            result = kWaveOk;
            return stream;
        } catch (const std::exception&) {
            result = kWaveErrorUnspecified;
            return nullptr;
        }
    }
    result = any_output && !unreachable && !config_.output_name.empty() ? kWaveErrorBadDeviceId : kWaveErrorNoDriver;
    return nullptr;
}

// UI thread: closes the stream at once; what it still had to play is dropped.
void RtAudioWaveOut::DropStream() {
    if (!stream_) return;
    stream_->Stop(); // joins the audio thread
    stream_.reset();
    std::lock_guard lock(mutex_);
    spans_.clear();
    live_ = false;
    tail_read_ = tail_bytes_ = 0;
}

void RtAudioWaveOut::IdleTimeout() {
    if (!open_) DropStream();
}

void RtAudioWaveOut::prepare(WaveHeader*) {} // nothing to lock or map on this platform

void RtAudioWaveOut::unprepare(WaveHeader*) {}

void RtAudioWaveOut::write(WaveHeader* header) {
    if (!open_ || header == nullptr) return;
    std::lock_guard lock(mutex_);
    ReserveLocked(1);
    queue_.push(header);
    if (live_ && !spans_.back().begun) { // the first sound after a reset begins now
        spans_.back().begun = true;
        spans_.back().begun_ns = NowNs();
    }
}

void RtAudioWaveOut::reset() {
    if (!open_) return;
    const std::int64_t now = NowNs();
    {
        std::lock_guard lock(mutex_);
        CutLiveLocked(now);
        spans_.reserve(spans_.size() + 1);
        spans_.push(Span{}); // where writes after the reset go
        live_ = true;
    }
    Wake();
}

void RtAudioWaveOut::close() {
    if (!open_) return;
    open_ = false;
    const std::int64_t now = NowNs();
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        CutLiveLocked(now); // the client should have reset first; a close ends the sound all the same
        ReserveLocked(0);
        PostLocked(NoteKind::Close);
        lost = lost_;
    }
    Wake();
    if (lost) {
        DropStream();
    } else {
        idle_timer_->start(static_cast<int>(config_.idle_close_ms));
    }
}

std::chrono::steady_clock::time_point RtAudioWaveOut::playback_start_time() const {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(start_rendered_ns_.load()));
}

// Ends the open playback at the frame due at `now_ns`: what its headers hold up to there is copied to
// the tail store (it plays on from there), and every header is handed back.
void RtAudioWaveOut::CutLiveLocked(std::int64_t now_ns) {
    if (!live_) return;
    live_ = false;
    Span& span = spans_.back();
    if (!span.begun) { // nothing written since the last reset
        spans_.drop_back();
        ReturnQueuedLocked();
        return;
    }
    span.keep = std::max(FramesIn(now_ns - span.begun_ns, rate_), span.played);
    std::size_t wanted = static_cast<std::size_t>(span.keep - span.played) * block_align_;
    wanted = std::min(wanted, (tail_.size() - tail_bytes_) / block_align_ * block_align_);
    std::size_t stored = 0;
    while (stored < wanted) { // into the ring, in at most two pieces
        const std::size_t at = (tail_read_ + tail_bytes_) % tail_.size();
        const std::size_t piece = std::min(wanted - stored, tail_.size() - at);
        const std::size_t got = CopyFromQueueLocked(tail_.data() + at, piece);
        tail_bytes_ += got;
        stored += got;
        if (got < piece) break; // no more written
    }
    if (stored % block_align_ != 0) { // a header that ended inside a frame: that frame is not kept
        tail_bytes_ -= stored % block_align_;
        stored -= stored % block_align_;
    }
    span.stored = static_cast<std::int64_t>(stored / block_align_);
    if (span.start < 0 && span.stored == 0) spans_.drop_back(); // nothing of it would sound
    ReturnQueuedLocked();
}

// Copies up to `bytes` bytes of the written headers, oldest first, raising Done for each header
// finished. Returns the bytes copied (fewer when the headers run out).
std::size_t RtAudioWaveOut::CopyFromQueueLocked(unsigned char* out, std::size_t bytes) {
    std::size_t copied = 0;
    while (copied < bytes && !queue_.empty()) {
        WaveHeader* header = queue_.front();
        const std::size_t length = header->data != nullptr ? header->buffer_length : 0;
        const std::size_t n = std::min(length - std::min(front_offset_, length), bytes - copied);
        if (n > 0) {
            std::memcpy(out + copied, reinterpret_cast<const unsigned char*>(header->data) + front_offset_, n);
            copied += n;
            front_offset_ += n;
        }
        if (front_offset_ >= length) {
            WaveHeader* finished = nullptr;
            queue_.pop(finished);
            front_offset_ = 0;
            PostLocked(NoteKind::Done, finished);
            notified_ = true;
        }
    }
    return copied;
}

// Audio thread: ties the stream to the clock. `bound_ns` is the latest origin that puts the block
// about to be rendered wholly before the clock's present frame.
void RtAudioWaveOut::FollowClockLocked(std::int64_t now_ns, std::int64_t frames) {
    const std::int64_t bound_ns = now_ns - NsOf(rendered_ + frames, rate_);
    if (settled_) {
        origin_ns_ = std::min(origin_ns_, bound_ns);
        return;
    }
    if (first_callback_ns_ == 0) {
        first_callback_ns_ = now_ns;
        origin_ns_ = bound_ns;
    }
    origin_ns_ = std::min(origin_ns_, bound_ns);
    if (now_ns - first_callback_ns_ >= kSettleNs) {
        origin_ns_ -= kClockMarginNs;
        settled_ = true;
    }
}

// Audio thread: fixes the stream frame where `span` begins, if that falls before `end`: the frame
// due when it began, or later if the previous span is not over by then. A span begun before the
// stream could place it (the stream had not settled, or the client wrote late) moves the clock:
// everything after it is delayed alike, so no later length or gap changes.
bool RtAudioWaveOut::FixStartLocked(Span& span, bool live, std::int64_t pos, std::int64_t end) {
    if (!settled_ || !span.begun) return false;
    if (live && queue_.empty()) return false; // it begins with its first written frame
    std::int64_t wanted = FramesIn(span.begun_ns - origin_ns_, rate_);
    if (wanted < pos) {
        origin_ns_ = span.begun_ns - NsOf(pos, rate_);
        wanted = pos;
    }
    const std::int64_t start = std::max(wanted, prev_end_);
    if (start >= end) return false;
    span.start = start;
    if (live) start_rendered_ns_.store(NowNs());
    return true;
}

// Audio thread: fills `frames` frames of the stream: silence, and the spans where they fall. The
// result is RtAudio's: 0 go on, 2 abort (the stream failed).
int RtAudioWaveOut::Render(unsigned char* out, std::size_t frames) {
    std::size_t filled = 0, bytes = 0;
    int result = 0;
    {
        std::lock_guard lock(mutex_);
        bytes = frames * block_align_;
        notified_ = false;
        if (lost_) {
            result = 2;
        } else {
            FollowClockLocked(NowNs(), static_cast<std::int64_t>(frames));
            std::int64_t pos = rendered_;
            const std::int64_t end = rendered_ + static_cast<std::int64_t>(frames);
            while (pos < end && !spans_.empty()) {
                Span& span = spans_.front();
                const bool live = live_ && spans_.size() == 1;
                if (span.start < 0 && !FixStartLocked(span, live, pos, end)) break;
                if (pos < span.start) { // silence before it
                    const std::int64_t n = std::min(span.start, end) - pos;
                    std::memset(out + filled, 0, static_cast<std::size_t>(n) * block_align_);
                    filled += static_cast<std::size_t>(n) * block_align_;
                    pos += n;
                    continue;
                }
                if (live) { // open-ended: the written headers, silence while none is queued
                    const std::size_t wanted = static_cast<std::size_t>(end - pos) * block_align_;
                    const std::size_t got = CopyFromQueueLocked(out + filled, wanted);
                    std::memset(out + filled + got, 0, wanted - got);
                    filled += wanted;
                    span.played += end - pos;
                    pos = end;
                    continue;
                }
                const std::int64_t n = std::min({end - pos, span.keep - span.played, span.stored});
                for (std::size_t left = static_cast<std::size_t>(n) * block_align_; left > 0;) {
                    const std::size_t piece = std::min(left, tail_.size() - tail_read_);
                    std::memcpy(out + filled, tail_.data() + tail_read_, piece);
                    tail_read_ = (tail_read_ + piece) % tail_.size();
                    tail_bytes_ -= piece;
                    filled += piece;
                    left -= piece;
                }
                span.played += n;
                span.stored -= n;
                pos += n;
                if (span.stored == 0 || span.played >= span.keep) { // played out
                    const std::size_t leftover = static_cast<std::size_t>(span.stored) * block_align_;
                    tail_read_ = (tail_read_ + leftover) % tail_.size();
                    tail_bytes_ -= leftover;
                    prev_end_ = span.start + span.keep;
                    Span done;
                    spans_.pop(done);
                }
            }
            rendered_ = end;
        }
    }
    std::memset(out + filled, 0, bytes - filled);
    if (notified_) Wake();
    return result;
}

// Audio thread: the stream failed. An open playback's client learns it and gets its headers back;
// an idle stream is replaced at the next open.
void RtAudioWaveOut::DeviceLost() {
    {
        std::lock_guard lock(mutex_);
        if (lost_) return;
        lost_ = true;
        if (!live_) return;
        PostLocked(NoteKind::Error);
        ReturnQueuedLocked();
    }
    Wake();
}

void RtAudioWaveOut::PostLocked(NoteKind kind, WaveHeader* header) {
    // ReserveLocked keeps room for a Done per queued header plus an Error and a Close.
    notes_.push(Note{kind, playback_, client_, header});
}

void RtAudioWaveOut::ReturnQueuedLocked() {
    WaveHeader* header = nullptr;
    while (queue_.pop(header)) PostLocked(NoteKind::Done, header);
    front_offset_ = 0;
}

// UI thread: grows the rings (rarely: only beyond 8 queued headers) so that the audio thread never
// finds them full.
void RtAudioWaveOut::ReserveLocked(std::size_t extra_headers) {
    queue_.reserve(queue_.size() + extra_headers);
    notes_.reserve(notes_.size() + queue_.size() + extra_headers + 3);
}

void RtAudioWaveOut::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

// UI thread: hands the raised notifications to their clients, oldest first. A client may write,
// reset, close, run a nested event loop or even destroy this device from inside its handler.
void RtAudioWaveOut::Deliver() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(wake_fd_, &count, sizeof count);
    const std::shared_ptr<bool> alive = alive_;
    ++delivering_;
    for (;;) {
        Note note;
        {
            std::lock_guard lock(mutex_);
            if (!notes_.pop(note)) break;
        }
        // Nothing of a playback is delivered after its Close.
        if (note.playback <= closed_upto_ || note.client == nullptr) continue;
        switch (note.kind) {
        case NoteKind::Open: note.client->MMWomOpen(); break;
        case NoteKind::Done: note.client->MMWomDone(note.header); break;
        case NoteKind::Error: note.client->MMWomError(kWaveErrorNoDriver); break;
        case NoteKind::Close:
            closed_upto_ = note.playback;
            note.client->MMWomClose();
            break;
        }
        if (!*alive) return;
    }
    --delivering_;
}
