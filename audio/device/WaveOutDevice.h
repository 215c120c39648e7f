#pragma once
// The sound device as the output engine sees it: open for a PCM format, queue chunks, reset, close.
// Every backend delivers its notifications on the UI thread, for one playback in this order:
// Open once after a successful open; Done once for every written header (played, or returned by
// reset); Close once after close() — also when the device failed or vanished while playing.
// A device that vanishes while open reports Error once, then returns the queued headers; headers
// written after that stay queued until reset or close returns them.
#include "audio/AudioTypes.h"

#include <cstdint>

struct WaveFormat {
    std::uint16_t format_tag = 1; // PCM
    std::uint16_t channels = 2;
    std::uint32_t samples_per_sec = 44100;
    std::uint32_t avg_bytes_per_sec = 176400;
    std::uint16_t block_align = 4;
    std::uint16_t bits_per_sample = 16;
    std::uint16_t extra_size = 0;
};

// One queued chunk: the engine owns it and its buffer; the device reads `buffer_length` bytes of
// `data` after write() and hands the header back through Done.
struct WaveHeader {
    audio_sample* data = nullptr;
    std::uint32_t buffer_length = 0; // bytes
    std::uint32_t bytes_recorded = 0;
    std::uintptr_t user = 0;
    std::uint32_t flags = 0;
    std::uint32_t loops = 0;
};

// Result codes of open, as the device error texts know them.
enum WaveResult : std::uint32_t {
    kWaveOk = 0,
    kWaveErrorUnspecified = 1,
    kWaveErrorBadDeviceId = 2,
    kWaveErrorAllocated = 4, // device busy
    kWaveErrorNoDriver = 6,  // no device, no sound server
    kWaveErrorBadFormat = 32,
};

class WaveOutClient {
public:
    virtual ~WaveOutClient() = default;
    virtual void MMWomOpen() = 0;
    virtual void MMWomDone(WaveHeader* header) = 0;
    virtual void MMWomClose() = 0;
    // The device has gone (sound server ended, card removed) while open: `code` is kWaveErrorNoDriver.
    // The engine then stops and closes; Close still follows.
    virtual void MMWomError(std::uint32_t code) { (void)code; }
};

class WaveOutDevice {
public:
    virtual ~WaveOutDevice() = default;
    // 0 on success (Open follows on the UI thread), an error code otherwise (no notification).
    virtual std::uint32_t open(const WaveFormat& format, WaveOutClient* client) = 0;
    virtual void prepare(WaveHeader* header) = 0;
    virtual void write(WaveHeader* header) = 0;
    // Stops at once and returns every queued header, each with its own Done.
    virtual void reset() = 0;
    virtual void unprepare(WaveHeader* header) = 0;
    // Closes; Close follows after the Done notifications of this playback.
    virtual void close() = 0;
};
