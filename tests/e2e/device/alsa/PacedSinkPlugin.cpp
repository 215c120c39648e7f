// ALSA PCM plugin "pelmora_paced": a playback device without hardware that takes the frames at the pace of a
// sound card (its rate, by the steady clock) and throws them away. Put behind ALSA's file plugin, it lets
// the real stream play through ALSA into a file as it would to a card; ALSA's own null device takes frames
// as fast as they come, so the stream would run flat out.
//
// Options: `rate N` (the only rate it offers; default any), `exclusive true` (a second open in this process
// finds it busy, as a card without mixing), `fail_after N` (the device fails after N frames, as a card
// pulled out), `stall_while "path"` (it takes no frames while that file is there, as a card that hangs).
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

std::atomic<int> gExclusiveOpen{0};

struct PacedSink {
    snd_pcm_ioplug_t io{};
    int timerFd = -1;
    bool exclusive = false;
    long rate = 0;               // 0: any
    std::uint64_t failAfter = 0; // 0: never
    std::string stallWhile;      // empty: never
    bool running = false;
    std::int64_t startNs = 0;
    std::uint64_t playedAtStart = 0;
    std::uint64_t taken = 0;  // frames handed over since prepare
    std::uint64_t played = 0; // of them, frames the clock has let through
};

PacedSink* sinkOf(snd_pcm_ioplug_t* io) {
    return static_cast<PacedSink*>(io->private_data);
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Wakes a waiting writer every `ns`.
void tick(int timerFd, std::int64_t ns) {
    itimerspec spec{};
    spec.it_interval.tv_sec = ns / 1'000'000'000;
    spec.it_interval.tv_nsec = ns % 1'000'000'000;
    spec.it_value = spec.it_interval;
    timerfd_settime(timerFd, 0, &spec, nullptr);
}

int start(snd_pcm_ioplug_t* io) {
    PacedSink* sink = sinkOf(io);
    sink->running = true;
    sink->startNs = nowNs();
    sink->playedAtStart = sink->played;
    return 0;
}

int stop(snd_pcm_ioplug_t* io) {
    sinkOf(io)->running = false;
    return 0;
}

// A frame counter that never wraps in practice (SND_PCM_IOPLUG_FLAG_BOUNDARY_WA), never ahead of what was
// handed over: a late writer makes the device wait, never underrun.
snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io) {
    PacedSink* sink = sinkOf(io);
    struct stat info {};
    if (sink->running && !sink->stallWhile.empty() && ::stat(sink->stallWhile.c_str(), &info) == 0) {
        sink->playedAtStart = sink->played; // the clock goes on from here once the file is gone
        sink->startNs = nowNs();
    } else if (sink->running) {
        const auto elapsed = static_cast<std::uint64_t>((nowNs() - sink->startNs) * io->rate / 1'000'000'000);
        sink->played = std::min(sink->taken, sink->playedAtStart + elapsed);
    }
    return static_cast<snd_pcm_sframes_t>(sink->played);
}

snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                           snd_pcm_uframes_t size) {
    PacedSink* sink = sinkOf(io);
    if (sink->failAfter != 0 && sink->taken + size > sink->failAfter) return -ENODEV;
    sink->taken += size;
    return static_cast<snd_pcm_sframes_t>(size);
}

int hwParams(snd_pcm_ioplug_t* io, snd_pcm_hw_params_t*) {
    tick(sinkOf(io)->timerFd, static_cast<std::int64_t>(io->period_size) * 1'000'000'000 / io->rate);
    return 0;
}

int prepare(snd_pcm_ioplug_t* io) {
    PacedSink* sink = sinkOf(io);
    sink->running = false;
    sink->taken = sink->played = sink->playedAtStart = 0;
    return 0;
}

int pollRevents(snd_pcm_ioplug_t* io, pollfd*, unsigned, unsigned short* revents) {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const auto got = ::read(sinkOf(io)->timerFd, &expirations, sizeof expirations);
    *revents = POLLOUT;
    return 0;
}

int closeSink(snd_pcm_ioplug_t* io) {
    PacedSink* sink = sinkOf(io);
    if (sink->exclusive) gExclusiveOpen.fetch_sub(1);
    ::close(sink->timerFd);
    delete sink;
    return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
    snd_pcm_ioplug_callback_t callbacks{};
    callbacks.start = start;
    callbacks.stop = stop;
    callbacks.pointer = pointer;
    callbacks.transfer = transfer;
    callbacks.close = closeSink;
    callbacks.hw_params = hwParams;
    callbacks.prepare = prepare;
    callbacks.poll_revents = pollRevents;
    return callbacks;
}();

int readOptions(snd_config_t* conf, PacedSink& sink) {
    snd_config_iterator_t i = nullptr, next = nullptr;
    snd_config_for_each(i, next, conf) {
        snd_config_t* node = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(node, &id) < 0) continue;
        const std::string key = id;
        long value = 0;
        if (key == "comment" || key == "type" || key == "hint") continue;
        if (key == "rate" && snd_config_get_integer(node, &value) == 0) {
            sink.rate = value;
        } else if (key == "fail_after" && snd_config_get_integer(node, &value) == 0) {
            sink.failAfter = static_cast<std::uint64_t>(value);
        } else if (const char* path = nullptr;
                   key == "stall_while" && snd_config_get_string(node, &path) == 0) {
            sink.stallWhile = path;
        } else if (key == "exclusive" && snd_config_get_bool(node) >= 0) {
            sink.exclusive = snd_config_get_bool(node) == 1;
        } else {
            return -EINVAL;
        }
    }
    return 0;
}

int constrain(snd_pcm_ioplug_t* io, long rate) {
    static const unsigned accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned formats[] = {SND_PCM_FORMAT_S16_LE};
    int result = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
    if (result >= 0) result = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
    if (result >= 0) result = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 8);
    const auto low = static_cast<unsigned>(rate != 0 ? rate : 8000),
               high = static_cast<unsigned>(rate != 0 ? rate : 192000);
    if (result >= 0) result = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, low, high);
    if (result >= 0) result = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 65536);
    if (result >= 0) result = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    return result;
}

} // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(pelmora_paced) {
    (void)root;
    if (stream != SND_PCM_STREAM_PLAYBACK) return -ENOENT;
    auto* sink = new PacedSink;
    int result = readOptions(conf, *sink);
    if (result < 0) {
        delete sink;
        return result;
    }
    if (sink->exclusive && gExclusiveOpen.fetch_add(1) != 0) {
        gExclusiveOpen.fetch_sub(1);
        delete sink;
        return -EBUSY;
    }
    sink->timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    tick(sink->timerFd, 5'000'000);
    sink->io.version = SND_PCM_IOPLUG_VERSION;
    sink->io.name = "Pelmora paced test sink";
    sink->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA;
    sink->io.poll_fd = sink->timerFd;
    sink->io.poll_events = POLLIN;
    sink->io.mmap_rw = 0;
    sink->io.callback = &kCallbacks;
    sink->io.private_data = sink;
    result = snd_pcm_ioplug_create(&sink->io, name, stream, mode);
    if (result < 0) {
        if (sink->exclusive) gExclusiveOpen.fetch_sub(1);
        ::close(sink->timerFd);
        delete sink;
        return result;
    }
    result = constrain(&sink->io, sink->rate);
    if (result < 0) {
        snd_pcm_ioplug_delete(&sink->io); // closes through closeSink
        return result;
    }
    *pcmp = sink->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(pelmora_paced);

} // extern "C"
