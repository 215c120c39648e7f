#pragma once
// What the device tests and the device bench share: the private sound servers, a capture of the
// null sink's monitor, a known sample pattern, a client that records its notifications, and a wait
// that serves the event loop.

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

bool runningInCi();

// Runs a program (searched in PATH) to its end: its exit code, or -1. With `out`, collects its stdout.
// (Not QProcess: its way of starting children hides this thread's locks from ThreadSanitizer.)
int runProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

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

// A private PulseAudio server with a null sink for one test, started through scripts/sound-server:
// tests that run side by side (and other tests capturing a shared sink) do not hear one another.
// PULSE_SERVER points to it while the object lives, for this process and the programs it starts.
class PrivateSoundServer {
public:
    PrivateSoundServer() = default;
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    bool start();
    void kill(); // SIGKILL: the server vanishes as in a crash
    // Another null sink beside pelmora_null, which stays the default; `description` is the name the
    // sound system gives it (its monitor is "<name>.monitor").
    bool addNullSink(const std::string& name, const std::string& description);

private:
    long pid_ = 0;
    std::string dir_;
    std::unique_ptr<ScopedEnv> address_;
};

// The test needs its own sound server: fails without one in CI, skips elsewhere.
#define START_SOUND_SERVER(server)                                                                           \
    do {                                                                                                     \
        if (!(server).start()) {                                                                             \
            if (runningInCi()) FAIL() << "could not start a private PulseAudio server";                      \
            GTEST_SKIP() << "could not start a private PulseAudio server";                                   \
        }                                                                                                    \
    } while (0)

// parecord on the monitor of a null sink (by default the server's own) into a WAV file.
class MonitorCapture {
public:
    explicit MonitorCapture(QString path, std::string source = "pelmora_null.monitor");
    ~MonitorCapture();
    bool start();        // returns once audio is arriving
    qint64 bytes() const; // size of the file so far
    void stop();
    std::vector<std::int16_t> samples() const; // interleaved samples of the WAV data chunk

private:
    QString path_;
    std::string source_;
    long pid_ = 0;
};

// Interleaved stereo frames `first`.. of a known pattern: left a 1 kHz cosine (never 0 at frame 0),
// right a ramp 1, 2, 3 ... that wraps every 32000 frames, so order, loss and repeats all show.
std::vector<std::int16_t> pattern(std::size_t first, std::size_t frames);

// Up to `samplesWanted` captured samples from the first non-zero one on, leaving out all-zero
// frames: silence the sound server inserts when a stall of the machine lets the stream run dry. The
// pattern has no zero sample, so this hides no loss, repeat or reordering. `silentFrames` counts them.
std::vector<std::int16_t> soundWithoutGaps(const std::vector<std::int16_t>& samples, std::size_t samplesWanted,
                                           std::size_t& silentFrames);

// A tone in a capture: its first frame and the first silent frame after it.
struct ToneRun {
    std::size_t on, off;
};
// The tones of a stereo capture: runs of sound separated by at least `minSilence` frames where both
// channels are 0 (inside a tone both are 0 at once only now and then, for a single frame). A tone's
// frame 0 is 0 on both channels, so its start is one frame before its first nonzero one.
std::vector<ToneRun> toneRuns(const std::vector<std::int16_t>& samples, std::size_t minSilence = 4);

// What multimon-ng reads in the left channel of the WAV file `wav` with `decoder` (its name, then any options
// of its own, e.g. {"MORSE_CW", "-d", "40", "-g", "40"}): the decoder's lines run together, its name and every
// space left out. A raw copy is written beside `wav`, with a second of silence after the sound: the CW reader
// prints a character only once a gap has followed it.
std::string multimonDecoded(const QString& wav, const std::vector<std::string>& decoder);

// Index of the first sample that differs, or -1.
long firstMismatch(const std::vector<std::int16_t>& got, std::size_t from, const std::vector<std::int16_t>& want);

// Serves the event loop until `done` or `timeout`; returns `done()`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));
void serveEventsFor(std::chrono::milliseconds time);

