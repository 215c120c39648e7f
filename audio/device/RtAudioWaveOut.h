#pragma once
// The real sound device: an RtAudio output stream on the default output of the first sound system
// that has one (PulseAudio, then ALSA, then JACK). The audio thread copies the written chunks into
// the stream in order and plays silence when none is queued.
//
// Notifications are raised into a ring of slots taken beforehand and an eventfd wakes the thread that
// created the object, which hands them to the client in the order they were raised. So nothing is
// allocated while playing, and a Done raised by the audio thread can never overtake a reset or close.
// Create, use and destroy the object on the UI thread (it needs that thread's Qt event loop).
#include "audio/device/BoundedQueue.h"
#include "audio/device/WaveOutDevice.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

struct RtAudioWaveOutConfig {
    // Empty: the default output of the first sound system that lists an output. Otherwise the
    // output of that name, as the sound system lists it (open gives kWaveErrorBadDeviceId if none).
    std::string output_name;
    // Frames handed to the sound system per audio callback.
    unsigned buffer_frames = 512;
    // PulseAudio: how far ahead of the speaker the stream is filled, so how late the sound starts
    // after open, and how long it goes on after reset (close lets it play out). A longer one rides
    // out longer stalls of the machine. 0 keeps the server's default.
    unsigned latency_ms = 150;
};

class RtAudioWaveOut final : public WaveOutDevice {
public:
    explicit RtAudioWaveOut(RtAudioWaveOutConfig config = {});
    ~RtAudioWaveOut() override; // stops at once, without notifying the client
    RtAudioWaveOut(const RtAudioWaveOut&) = delete;
    RtAudioWaveOut& operator=(const RtAudioWaveOut&) = delete;

    std::uint32_t open(const WaveFormat& format, WaveOutClient* client) override;
    void prepare(WaveHeader* header) override;
    void write(WaveHeader* header) override;
    void reset() override;
    void unprepare(WaveHeader* header) override;
    // Posts Close at once; the stream plays out what it was given on its own thread and is
    // closed a little later.
    void close() override;

    // When the audio thread first asked for sound in the current (or last) playback; for measuring.
    std::chrono::steady_clock::time_point first_callback_time() const;

private:
    enum class NoteKind : std::uint8_t { Open, Done, Error, Close };
    struct Note {
        NoteKind kind = NoteKind::Done;
        std::uint32_t playback = 0;
        WaveOutClient* client = nullptr;
        WaveHeader* header = nullptr;
    };
    struct Stream;    // one RtAudio stream and what its callbacks need
    struct Callbacks; // the RtAudio callbacks, in the .cpp

    std::unique_ptr<Stream> OpenStream(const WaveFormat& format, std::uint32_t& result);
    void FinishRetired(bool all);
    int Render(Stream& stream, unsigned char* out, std::size_t bytes);
    void DeviceLost(Stream& stream);
    void PostLocked(NoteKind kind, WaveHeader* header = nullptr);
    void ReturnQueuedLocked();
    void ReserveLocked(std::size_t extra_headers);
    void Wake();
    void Deliver();

    RtAudioWaveOutConfig config_;

    // UI thread only.
    struct Retired {
        std::unique_ptr<Stream> stream;
        std::chrono::steady_clock::time_point played_out;
    };
    static constexpr std::size_t kMaxRetired = 4;
    std::unique_ptr<Stream> stream_; // the open playback's
    std::vector<Retired> retired_;   // closed playbacks' streams still playing out, oldest first
    QTimer* retire_timer_ = nullptr; // closes them once they have played out
    bool open_ = false;               // between a successful open and close
    std::uint32_t closed_upto_ = 0;   // playbacks up to this one have had their Close delivered
    int delivering_ = 0;              // depth of Deliver (a client may run an event loop inside it)
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int wake_fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;

    // Shared with the audio thread.
    std::mutex mutex_;
    BoundedQueue<WaveHeader*> queue_; // written, not yet done
    std::size_t front_offset_ = 0;    // bytes of queue_.front() already played
    BoundedQueue<Note> notes_;        // raised, not yet delivered
    WaveOutClient* client_ = nullptr;
    std::uint32_t playback_ = 0; // counts successful opens
    bool lost_ = false;          // the device went away during this playback
    std::atomic<std::chrono::steady_clock::rep> first_callback_ns_{0}; // 0: none yet
};
