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

} // namespace

struct RtAudioWaveOut::Stream {
    RtAudioWaveOut* owner = nullptr;
    std::unique_ptr<RtAudio> rtaudio;
    std::size_t block_align = 4;
    bool retired = false; // guarded by the owner's mutex_: closed by the client, only playing out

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
        return stream->owner->Render(*stream, static_cast<unsigned char*>(output),
                                     std::size_t{frames} * stream->block_align);
    }

    // On the audio thread an error means the stream can no longer play, except an ALSA underrun,
    // which RtAudio recovers from.
    static void Error(RtAudioError::Type type, const std::string& text) {
        if (t_stream == nullptr) return;
        if (type == RtAudioError::WARNING && text.find("underrun") != std::string::npos) return;
        t_stream->owner->DeviceLost(*t_stream);
    }
};

RtAudioWaveOut::RtAudioWaveOut(RtAudioWaveOutConfig config)
    : config_(std::move(config)), queue_(8), notes_(16) {
    static std::once_flag quiet_alsa;
    std::call_once(quiet_alsa, [] { snd_lib_error_set_handler(QuietAlsa); });
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ >= 0) {
        notifier_ = new QSocketNotifier(wake_fd_, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { Deliver(); });
    }
    retired_.reserve(kMaxRetired);
    retire_timer_ = new QTimer;
    retire_timer_->setSingleShot(true);
    QObject::connect(retire_timer_, &QTimer::timeout, retire_timer_, [this] { FinishRetired(false); });
}

RtAudioWaveOut::~RtAudioWaveOut() {
    *alive_ = false;
    if (stream_) stream_->Stop(); // no audio callback after this
    FinishRetired(true);
    delete retire_timer_;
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
    if (open_) return kWaveErrorAllocated; // one stream at a time
    if (!FormatIsPlayable(format)) return kWaveErrorBadFormat;
    if (wake_fd_ < 0) return kWaveErrorUnspecified;
    std::uint32_t result = kWaveOk;
    std::unique_ptr<Stream> stream = OpenStream(format, result);
    if (!stream) return result;
    {
        std::lock_guard lock(mutex_);
        ++playback_;
        client_ = client;
        lost_ = false;
        queue_.clear();
        front_offset_ = 0;
        first_callback_ns_.store(0);
        ReserveLocked(0);
        PostLocked(NoteKind::Open);
    }
    try {
        stream->rtaudio->startStream();
    } catch (const std::exception&) {
        stream->Stop();
        closed_upto_ = playback_; // drops the Open just raised
        return kWaveErrorUnspecified;
    }
    stream_ = std::move(stream);
    open_ = true;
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
            stream->block_align = format.block_align;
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
                unreachable = result == kWaveErrorNoDriver;
                if (unreachable) continue;
                return nullptr;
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

void RtAudioWaveOut::prepare(WaveHeader*) {} // nothing to lock or map on this platform

void RtAudioWaveOut::unprepare(WaveHeader*) {}

void RtAudioWaveOut::write(WaveHeader* header) {
    if (!open_ || header == nullptr) return;
    std::lock_guard lock(mutex_);
    ReserveLocked(1);
    queue_.push(header);
}

void RtAudioWaveOut::reset() {
    if (!open_) return;
    {
        std::lock_guard lock(mutex_);
        ReturnQueuedLocked();
    }
    Wake();
}

void RtAudioWaveOut::close() {
    if (!open_) return;
    open_ = false;
    {
        std::lock_guard lock(mutex_);
        stream_->retired = true; // its callback takes nothing more from the queue
        ReserveLocked(0);
        ReturnQueuedLocked(); // the client should have reset first; nothing is kept back all the same
        PostLocked(NoteKind::Close);
    }
    Wake();
    // The sound already handed over plays to its end on the stream's own thread, so a tone keeps its
    // length; the stream is closed once that is done, which lets the sound server go idle.
    if (retired_.size() == kMaxRetired) {
        retired_.front().stream->Stop();
        retired_.erase(retired_.begin());
    }
    const auto played_out = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.latency_ms + 300);
    retired_.push_back(Retired{std::move(stream_), played_out});
    FinishRetired(false);
}

// Closes the retired streams that have played out (or all), and times the next look.
void RtAudioWaveOut::FinishRetired(bool all) {
    const auto now = std::chrono::steady_clock::now();
    while (!retired_.empty() && (all || retired_.front().played_out <= now)) {
        retired_.front().stream->Stop();
        retired_.erase(retired_.begin());
    }
    if (retired_.empty()) {
        retire_timer_->stop();
    } else {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(retired_.front().played_out - now);
        retire_timer_->start(static_cast<int>(wait.count()));
    }
}

std::chrono::steady_clock::time_point RtAudioWaveOut::first_callback_time() const {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(first_callback_ns_.load()));
}

// Audio thread: fills `bytes` bytes of the stream from the queued headers, then silence. The result
// is RtAudio's: 0 go on, 1 stop after this buffer (a retired stream plays out), 2 abort (device gone).
int RtAudioWaveOut::Render(Stream& stream, unsigned char* out, std::size_t bytes) {
    int result = 0;
    bool done_any = false;
    {
        std::lock_guard lock(mutex_);
        if (stream.retired) {
            result = 1;
        } else if (lost_) {
            result = 2;
        } else if (first_callback_ns_.load(std::memory_order_relaxed) == 0) {
            first_callback_ns_.store(std::chrono::steady_clock::now().time_since_epoch().count());
        }
        while (result == 0 && bytes > 0 && !queue_.empty()) {
            WaveHeader* header = queue_.front();
            const std::size_t length = header->data != nullptr ? header->buffer_length : 0;
            const std::size_t n = std::min(length - std::min(front_offset_, length), bytes);
            if (n > 0) {
                std::memcpy(out, reinterpret_cast<const unsigned char*>(header->data) + front_offset_, n);
                out += n;
                bytes -= n;
                front_offset_ += n;
            }
            if (front_offset_ >= length) {
                WaveHeader* finished = nullptr;
                queue_.pop(finished);
                front_offset_ = 0;
                PostLocked(NoteKind::Done, finished);
                done_any = true;
            }
        }
    }
    std::memset(out, 0, bytes);
    if (done_any) Wake();
    return result;
}

// Audio thread: the stream failed. The client learns it, and gets its queued headers back.
void RtAudioWaveOut::DeviceLost(Stream& stream) {
    {
        std::lock_guard lock(mutex_);
        if (lost_ || stream.retired) return;
        lost_ = true;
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
