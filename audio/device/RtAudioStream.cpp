#include "audio/device/RtAudioStream.h"

#include "audio/device/EngineGate.h"
#include "audio/device/RtAudioOpening.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How often the control thread looks at an open stream: idle long enough, failed.
constexpr auto kWatchInterval = 50ms;
// How long the destructor waits for the control thread to close the device.
constexpr auto kCloseWait = 2s;
// A running stream's sound thread comes every few milliseconds; one that has not come for this long hangs
// in the sound system (a card that stopped taking sound), and must not keep a tone, and the transmitter's
// key, on the air.
constexpr EdgeNs kStallNs = 3'000'000'000;

EdgeNs nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The sound thread's word on idleness in one atomic: the wake count it had seen before rendering (high
// half) and the frames it has rendered idle since (low half, saturating).
std::uint64_t idleMark(std::uint32_t wakes, std::int64_t idleFrames) {
    return (std::uint64_t{wakes} << 32) |
           static_cast<std::uint32_t>(std::min<std::int64_t>(idleFrames, 0xffffffff));
}

} // namespace

struct RtAudioStream::Core {
    Core(SoundEngine& soundEngine, const RtAudioStreamConfig& config)
        : engine(soundEngine), bufferFrames(config.bufferFrames),
          idleCloseFrames(std::int64_t{config.idleCloseMs} * kSampleRate / 1000),
          outputName(config.outputName), reportFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Core() {
        if (reportFd >= 0) ::close(reportFd);
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    struct Report {
        bool ready = false;
        StreamError error = StreamError::Failed;
        std::string detail;
    };

    // What the sound thread of one opened RtAudio stream uses. A stream given up while its sound thread
    // hangs is closed on a thread of its own, which keeps its link: should that sound thread ever come
    // back, it finds the link's gate closed and touches nothing else.
    struct Link {
        explicit Link(Core& owner) : core(owner) {}
        // The sound thread's.
        int render(AudioSample* out, int frames);
        void soundFailed(RtAudioError::Type type, const std::string& text);

        Core& core;      // only inside the gate
        EngineGate gate; // closed when the stream is given up
        // Set once the stream is open, which is after RtAudio made the sound thread (and RtAudio lets it
        // see the stream started through a flag it reads without a lock).
        std::atomic<RtAudio*> rtaudio{nullptr};
        std::int64_t idleFrames = 0;           // sound thread only
        std::atomic<std::uint64_t> blocks{0};  // blocks rendered
        std::atomic<bool> errorClaimed{false}; // the sound thread writes errorText
        std::atomic<bool> lost{false};         // errorText is written: the stream cannot play on
        char errorText[256] = {};
    };

    static int onAudio(void* output, void*, unsigned frames, double, RtAudioStreamStatus, void* user);
    static void onError(RtAudioError::Type type, const std::string& text);

    // Control thread.
    void run();
    void openNow(const std::string& name);
    void watch(const std::string& name);
    void closeNow();
    void giveUp();
    void report(bool ready, StreamError error = StreamError::Failed, const std::string& detail = {});

    // The stream whose sound thread this is, so that the error callback (which RtAudio hands no user data)
    // knows which stream failed. Errors raised on any other thread come from the control thread's own
    // calls and are told through their results.
    static inline thread_local Link* tSoundThreadOf = nullptr;

    SoundEngine& engine; // only inside the gate
    EngineGate gate;
    const unsigned bufferFrames;
    const std::int64_t idleCloseFrames;

    // The window's thread and the control thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    bool quit = false;
    bool wanted = false; // from open() until the stream fails
    std::string outputName;
    std::deque<Report> reports; // for the window's thread, oldest first
    const int reportFd;         // written when a report is queued

    // Any thread.
    std::atomic<std::uint32_t> wakes{0}; // wake() and open() calls
    std::atomic<std::uint64_t> idle{0};  // idleMark(), from the current stream's sound thread
    std::atomic<std::int64_t> latencyNs{0};

    // The control thread.
    std::unique_ptr<RtAudio> stream;
    std::shared_ptr<Link> link; // the stream's
    std::string streamOutputName;
    std::uint64_t blocksSeen = 0;  // the link's count when the control thread last saw it move
    EdgeNs blocksMovedNs = 0;      // and when that was
    bool paused = false;           // closed while idle, until the next wake
    std::uint32_t pausedWakes = 0; // the wake count then
};

int RtAudioStream::Core::onAudio(void* output, void*, unsigned frames, double, RtAudioStreamStatus,
                                 void* user) {
    auto* link = static_cast<Link*>(user);
    tSoundThreadOf = link;
    return link->render(static_cast<AudioSample*>(output), static_cast<int>(frames));
}

void RtAudioStream::Core::onError(RtAudioError::Type type, const std::string& text) {
    if (tSoundThreadOf != nullptr) tSoundThreadOf->soundFailed(type, text);
}

// Returns RtAudio's 0 (go on) or 2 (abort: the stream has failed, or was given up).
int RtAudioStream::Core::Link::render(AudioSample* out, int frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames) * kBytesPerFrame;
    if (!gate.enter()) { // given up: the core may be gone
        std::memset(out, 0, bytes);
        return 2;
    }
    int result = 0;
    if (lost.load()) {
        std::memset(out, 0, bytes);
        result = 2;
    } else {
        const std::uint32_t wakesSeen = core.wakes.load();
        // The frames the device holds now play before this block.
        RtAudio* stream = rtaudio.load(std::memory_order_acquire);
        const std::int64_t latency =
            stream != nullptr ? std::int64_t{stream->getStreamLatency()} * 1'000'000'000 / kSampleRate : 0;
        core.latencyNs.store(latency, std::memory_order_relaxed);
        bool idleNow = true;
        if (core.gate.enter()) {
            core.engine.render(out, frames, nowNs() + latency);
            idleNow = core.engine.idle();
            core.gate.leave();
        } else {
            std::memset(out, 0, bytes);
        }
        idleFrames = idleNow ? idleFrames + frames : 0;
        core.idle.store(idleMark(wakesSeen, idleFrames));
        blocks.fetch_add(1, std::memory_order_relaxed);
    }
    gate.leave();
    return result;
}

// Sound thread: any error but an ALSA underrun (which RtAudio recovers from) means the device is gone.
// Only the first is kept, without allocating.
void RtAudioStream::Core::Link::soundFailed(RtAudioError::Type type, const std::string& text) {
    if (type == RtAudioError::WARNING && text.find("underrun") != std::string::npos) return;
    if (errorClaimed.exchange(true)) return;
    errorText[text.copy(errorText, sizeof errorText - 1)] = '\0';
    lost.store(true);
}

void RtAudioStream::Core::run() {
    std::unique_lock lock(mutex);
    while (!quit) {
        const bool reopen = wanted && !stream && (!paused || wakes.load() != pausedWakes);
        if (stream) {
            changed.wait_for(lock, kWatchInterval);
        } else if (!reopen) {
            changed.wait(lock);
            continue; // look again
        }
        if (quit) break;
        const std::string name = outputName;
        lock.unlock();
        if (stream)
            watch(name);
        else
            openNow(name);
        lock.lock();
    }
    lock.unlock();
    closeNow();
}

void RtAudioStream::Core::openNow(const std::string& name) {
    auto fresh = std::make_shared<Link>(*this);
    RtAudioOpening opening =
        openRtAudio(name, bufferFrames, RtAudioCallbacks{&Core::onAudio, &Core::onError, fresh.get()});
    if (!opening.rtaudio) {
        report(false, opening.error, opening.detail);
        return;
    }
    fresh->rtaudio.store(opening.rtaudio.get(), std::memory_order_release);
    idle.store(idleMark(wakes.load(), 0));
    if (!startRtAudio(*opening.rtaudio)) {
        report(false);
        return;
    }
    stream = std::move(opening.rtaudio);
    link = std::move(fresh);
    streamOutputName = name;
    blocksSeen = 0;
    blocksMovedNs = nowNs();
    paused = false;
    report(true);
}

// Closes the device when it failed, when the engine has been idle long enough, or when another output is
// chosen and the engine is idle; a wake since the sound thread's last word keeps it open. Gives it up when
// its sound thread hangs.
void RtAudioStream::Core::watch(const std::string& name) {
    if (link->lost.load()) {
        const std::string detail = link->errorText;
        closeNow();
        report(false, StreamError::Lost, detail);
        return;
    }
    // JACK closes the stream by itself when its server goes (and calls no error callback). Only JACK is
    // asked: for ALSA the sound thread may be changing the state this reads.
    if (stream->getCurrentApi() == RtAudio::UNIX_JACK && !stream->isStreamRunning()) {
        closeNow();
        report(false, StreamError::Lost);
        return;
    }
    const std::uint64_t blocks = link->blocks.load(std::memory_order_relaxed);
    if (blocks != blocksSeen) {
        blocksSeen = blocks;
        blocksMovedNs = nowNs();
    } else if (nowNs() - blocksMovedNs > kStallNs) {
        giveUp();
        report(false, StreamError::Lost, "the sound card took no sound for 3 s");
        return;
    }
    const std::uint64_t mark = idle.load();
    const std::uint32_t wakesNow = wakes.load();
    if (static_cast<std::uint32_t>(mark >> 32) != wakesNow) return;
    const std::int64_t idleFor = static_cast<std::int64_t>(mark & 0xffffffff);
    if (idleFor >= idleCloseFrames || (idleFor > 0 && name != streamOutputName)) {
        closeNow();
        paused = true;
        pausedWakes = wakesNow;
    }
}

void RtAudioStream::Core::closeNow() {
    if (!stream) return;
    closeRtAudio(*stream); // joins the sound thread
    stream.reset();
    link.reset();
    latencyNs.store(0);
}

// The sound thread hangs inside the sound system, and closing the stream would wait for it: the stream is
// closed on a thread of its own instead, which may never end. Its sound thread renders nothing from now on.
void RtAudioStream::Core::giveUp() {
    link->gate.close();
    std::thread([stream = std::move(stream), link = std::move(link)]() mutable {
        closeRtAudio(*stream);
        stream.reset();
        link.reset(); // only once its sound thread is joined
    }).detach();
    latencyNs.store(0);
}

// Queues the result for the window's thread; a failure ends the wish for a stream until the next open().
void RtAudioStream::Core::report(bool ready, StreamError error, const std::string& detail) {
    std::lock_guard lock(mutex);
    if (!ready) wanted = false;
    if (quit) return; // nobody left to tell
    reports.push_back(Report{ready, error, detail});
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(reportFd, &one, sizeof one);
}

RtAudioStream::RtAudioStream(SoundEngine& engine, RtAudioStreamConfig config)
    : SoundStream(engine), outputName_(config.outputName), core_(std::make_shared<Core>(engine, config)) {
    if (core_->reportFd >= 0) {
        notifier_ = new QSocketNotifier(core_->reportFd, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { deliverReports(); });
    }
    std::promise<void> done;
    controlDone_ = done.get_future();
    // The thread holds the core: when the sound system hangs past the destructor's wait, it ends alone.
    control_ = std::thread([core = core_, done = std::move(done)]() mutable {
        core->run();
        done.set_value();
    });
}

RtAudioStream::~RtAudioStream() {
    *alive_ = false;
    core_->gate.close();
    {
        std::lock_guard lock(core_->mutex);
        core_->quit = true;
        core_->reports.clear();
    }
    core_->changed.notify_all();
    if (notifier_ != nullptr) {
        notifier_->setEnabled(false);
        if (delivering_ > 0) {
            notifier_->deleteLater(); // destroyed by a listener from inside the notifier's signal
        } else {
            delete notifier_;
        }
    }
    if (controlDone_.wait_for(kCloseWait) == std::future_status::ready) {
        control_.join();
    } else {
        control_.detach();
    }
}

void RtAudioStream::open() {
    if (state_ == State::Ready) { // the device may have been closed while idle
        wake();
        return;
    }
    if (state_ == State::Opening) return;
    state_ = State::Opening;
    if (notifier_ == nullptr) { // no eventfd: no answer could ever come from the control thread
        QTimer::singleShot(0, [this, alive = alive_] {
            if (*alive) failed(StreamError::Failed, QString());
        });
        return;
    }
    core_->wakes.fetch_add(1);
    {
        std::lock_guard lock(core_->mutex);
        core_->wanted = true;
    }
    core_->changed.notify_one();
}

void RtAudioStream::wake() {
    core_->wakes.fetch_add(1);
    {
        // The control thread looks at the count under the mutex: taking it here means it either sees the
        // new count or is already waiting for this notification.
        std::lock_guard lock(core_->mutex);
    }
    core_->changed.notify_one();
}

void RtAudioStream::setOutputName(const std::string& name) {
    outputName_ = name;
    std::lock_guard lock(core_->mutex);
    core_->outputName = name;
}

std::int64_t RtAudioStream::latencyNs() const {
    return core_->latencyNs.load(std::memory_order_relaxed);
}

// The window's thread: hands the control thread's reports to the listener, oldest first. A listener may open
// the stream again, or destroy it, from inside.
void RtAudioStream::deliverReports() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(core_->reportFd, &count, sizeof count);
    const std::shared_ptr<bool> alive = alive_;
    ++delivering_;
    for (;;) {
        Core::Report report;
        {
            std::lock_guard lock(core_->mutex);
            if (core_->reports.empty()) break;
            report = std::move(core_->reports.front());
            core_->reports.pop_front();
        }
        if (report.ready) {
            opened();
        } else {
            failed(report.error, QString::fromStdString(report.detail));
        }
        if (!*alive) return;
    }
    --delivering_;
}

void RtAudioStream::opened() {
    if (state_ != State::Opening) return; // opened again after an idle pause: nothing to tell
    state_ = State::Ready;
    if (listener_ != nullptr) listener_->streamReady();
}

void RtAudioStream::failed(StreamError error, const QString& detail) {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    if (listener_ != nullptr) listener_->streamFailed(error, detail);
}
