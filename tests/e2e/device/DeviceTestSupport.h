#pragma once
// What the device tests and the device bench share: the private sound servers, a capture of the
// null sink's monitor, a known sample pattern, a client that records its notifications, and a wait
// that serves the event loop.
#include "audio/device/WaveOutDevice.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// True when the server named by PULSE_SERVER answers.
bool SoundServerReachable();
bool RunningInCi();

// The test needs the shared sound server: fails without it in CI, skips elsewhere.
#define REQUIRE_SOUND_SERVER()                                                                               \
    do {                                                                                                     \
        if (!SoundServerReachable()) {                                                                       \
            if (RunningInCi()) FAIL() << "no sound server at PULSE_SERVER (source scripts/sound-server)";    \
            GTEST_SKIP() << "no sound server at PULSE_SERVER (source scripts/sound-server)";                 \
        }                                                                                                    \
    } while (0)

// Runs a program (searched in PATH) to its end: its exit code, or -1. With `out`, collects its stdout.
// (Not QProcess: its way of starting children hides this thread's locks from ThreadSanitizer.)
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

// A second private PulseAudio server with a null sink, started through scripts/sound-server.
class PrivateSoundServer {
public:
    PrivateSoundServer() = default;
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    bool Start();
    void Kill(); // SIGKILL: the server vanishes as in a crash
    const std::string& address() const { return address_; }

private:
    long pid_ = 0;
    std::string address_, dir_;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    std::string old_;
};

// parecord on the monitor of $PELMORA_SINK into a WAV file.
class MonitorCapture {
public:
    explicit MonitorCapture(QString path);
    ~MonitorCapture();
    bool Start();        // returns once audio is arriving
    qint64 Bytes() const; // size of the file so far
    void Stop();
    std::vector<std::int16_t> Samples() const; // interleaved samples of the WAV data chunk

private:
    QString path_;
    long pid_ = 0;
};

// Interleaved stereo frames `first`.. of a known pattern: left a 1 kHz cosine (never 0 at frame 0),
// right a ramp 1, 2, 3 ... that wraps every 32000 frames, so order, loss and repeats all show.
std::vector<std::int16_t> Pattern(std::size_t first, std::size_t frames);

// Index of the first sample that differs, or -1.
long FirstMismatch(const std::vector<std::int16_t>& got, std::size_t from, const std::vector<std::int16_t>& want);

// Serves the event loop until `done` or `timeout`; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));
void ServeEventsFor(std::chrono::milliseconds time);

// A client that logs its notifications ("open", "done 1" with the header's user value, "error 6",
// "close") and whether each came on the UI thread; optional hooks act on them like the engine does.
class RecordingClient : public WaveOutClient {
public:
    void MMWomOpen() override;
    void MMWomDone(WaveHeader* header) override;
    void MMWomClose() override;
    void MMWomError(std::uint32_t code) override;
    int Count(const std::string& prefix) const;

    std::vector<std::string> log;
    bool all_on_ui_thread = true;
    std::function<void()> on_open, on_close, on_error;
    std::function<void(WaveHeader*)> on_done;

private:
    void Note(std::string entry);
};

// Plays the pattern as the output engine plays a tone: two headers of 250 ms chunks, each refilled
// and written again when its Done comes, until `chunks` chunks have been written.
class ChunkPlayer {
public:
    static constexpr std::size_t kChunkFrames = 11025;
    ChunkPlayer(WaveOutDevice& device, int chunks);
    void Start();                    // call from Open
    void FillAndWrite(WaveHeader* header); // call from Done
    int written() const { return written_; }
    bool requeue = true;

private:
    WaveOutDevice& device_;
    int chunks_;
    int written_ = 0;
    std::array<std::vector<std::int16_t>, 2> buffers_;
    std::array<WaveHeader, 2> headers_{};
};
