#pragma once
// The sound device as the output engine sees it: open for a PCM format, queue chunks, reset, close.
// Every backend delivers its notifications on the UI thread, for one playback in this order:
// Open once after a successful open; Done once for every written header (played, or returned by
// reset); Close once after close() — also when the device failed or vanished while playing.
// A device that vanishes while open reports Error once, then returns the queued headers; headers
// written after that stay queued until reset or close returns them.
#include "audio/AudioTypes.h"

#include <cstdint>
#include <limits>

struct PcmFormat {
    std::uint16_t formatTag = 1; // PCM
    std::uint16_t channels = 2;
    std::uint32_t samplesPerSec = 44100;
    std::uint32_t avgBytesPerSec = 176400;
    std::uint16_t blockAlign = 4;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t extraSize = 0;
};

// One queued chunk: the engine owns it and its buffer; the device reads `bufferLength` bytes of
// `data` after write() and hands the header back through Done.
struct ChunkHeader {
    AudioSample* data = nullptr;
    std::uint32_t bufferLength = 0; // bytes
    std::uint32_t bytesRecorded = 0;
    std::uintptr_t user = 0;
    std::uint32_t flags = 0;
    std::uint32_t loops = 0;
};

// Result codes of open, as the device error texts know them.
enum DeviceResult : std::uint32_t {
    kDeviceOk = 0,
    kDeviceErrorUnspecified = 1,
    kDeviceErrorBadId = 2,
    kDeviceErrorBusy = 4, // device busy
    kDeviceErrorNoDriver = 6,  // no device, no sound server
    kDeviceErrorBadFormat = 32,
};

class AudioOutputClient {
public:
    virtual ~AudioOutputClient() = default;
    virtual void deviceOpened() = 0;
    virtual void chunkPlayed(ChunkHeader* header) = 0;
    virtual void deviceClosed() = 0;
    // The device has gone (sound server ended, card removed) while open: `code` is kDeviceErrorNoDriver.
    // The engine then stops and closes; Close still follows.
    virtual void deviceLost(std::uint32_t code) { (void)code; }
};

// Where a playback's start or end belongs: a moment on the steady clock, in nanoseconds since its epoch.
// A timed edge is given its due time, so that it lands where it was due however late the call comes;
// kEdgeNow places it at the moment of the call.
using EdgeNs = std::int64_t;
inline constexpr EdgeNs kEdgeNow = std::numeric_limits<EdgeNs>::min();

class AudioOutputDevice {
public:
    virtual ~AudioOutputDevice() = default;
    // 0 on success (Open follows on the UI thread), an error code otherwise (no notification). The
    // playback's first frame belongs at `startAt`.
    virtual std::uint32_t open(const PcmFormat& format, AudioOutputClient* client, EdgeNs startAt) = 0;
    std::uint32_t open(const PcmFormat& format, AudioOutputClient* client) { return open(format, client, kEdgeNow); }
    virtual void prepare(ChunkHeader* header) = 0;
    virtual void write(ChunkHeader* header) = 0;
    // Ends the playback at `stopAt` and returns every queued header at once, each with its own Done.
    virtual void reset(EdgeNs stopAt) = 0;
    void reset() { reset(kEdgeNow); }
    virtual void unprepare(ChunkHeader* header) = 0;
    // Closes; Close follows after the Done notifications of this playback.
    virtual void close() = 0;
    // How long after its edge's time a frame leaves the device (what the device keeps in hand and the
    // sound system's buffer, which varies as it drains and is refilled): at least `least`, at most
    // `most`. Keying the transmitter counts from it: the lead-in from the earliest the first sample may
    // sound, the tail from the latest the last one may.
    struct SoundDelay {
        EdgeNs least = 0;
        EdgeNs most = 0;
    };
    virtual SoundDelay soundDelay() const { return {}; }
    // Soft edges: from the next reset or close on, the last `frames` frames before a playback's end fade
    // out (softEdgeGain), so that it ends without a click; 0 ends it as it is. A device that cannot
    // (the scripted one) ignores it.
    virtual void setFadeOutFrames(int frames) { (void)frames; }
};
