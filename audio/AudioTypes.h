#pragma once
// Sample, table and buffer types shared by the signal path and the output engine.
#include <array>
#include <cstdint>

// A signed 16-bit PCM sample; the tables keep to -32767..32767 (a DTMF mix may reach -32768).
using AudioSample = std::int16_t;

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kBytesPerFrame = 4;

// One sine period at a channel's level: 32768 entries, indexed by the top 15 bits of a 30-bit phase.
inline constexpr int kSineTableEntries = 32768;
using SineTable = std::array<AudioSample, kSineTableEntries>;
using SineTablePtr = SineTable*;

// One chunk buffer: room for 1300 ms of stereo; a 250 ms chunk uses its first 44100 bytes.
inline constexpr int kBufferSamples = 114660;
using ChunkBuffer = std::array<AudioSample, kBufferSamples>;
using ChunkBufferPtr = ChunkBuffer*;

// Bytes of one chunk of `chunkMs` milliseconds, truncated to whole frames (44100 bytes for 250 ms).
constexpr std::uint32_t chunkBytes(std::int32_t chunkMs) {
    return static_cast<std::uint32_t>((chunkMs * kSampleRate) / 1000 * kBytesPerFrame);
}

// Frames of `ms` milliseconds, the fraction of a frame dropped: a tone or spacing lasts this many frames
// wherever it is rendered.
constexpr std::int64_t framesOfMs(std::int64_t ms) { return ms * kSampleRate / 1000; }
