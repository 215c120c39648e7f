#pragma once
// A copy of the last quarter second the sound engine rendered, for a view of what goes to the transmitter: the
// mix of both channels ((left + right) / 2, so with the two levels moving together it is each channel
// exactly; a channel switched off renders zeros and halves the mix), as fractions of full scale. Its
// buffer is allocated once; take() and takeRing() copy into it and allocate nothing.
#include "audio/AudioTypes.h"

#include <cstdint>
#include <span>
#include <vector>

class RenderedSignalTap {
public:
    // Room for the largest chunk a buffer holds.
    static constexpr int kCapacityFrames = kBufferSamples / kChannels;
    // What the sound engine keeps for the view: 250 ms.
    static constexpr int kWindowFrames = kSampleRate / 4;

    explicit RenderedSignalTap(int sampleRate = kSampleRate);

    // Keeps the interleaved stereo chunk `bytes` long (whole frames; beyond the capacity it is cut).
    void take(const AudioSample* interleaved, std::uint32_t bytes);

    // Keeps the last `frames` frames of a ring of interleaved stereo samples `size` samples long whose oldest
    // sample is at `start`.
    void takeRing(const AudioSample* ring, std::size_t start, std::size_t size, int frames);

    // The last block, each sample in -1..1 (full scale 32768); empty before the first.
    std::span<const float> samples() const { return {samples_.data(), static_cast<std::size_t>(frames_)}; }
    // Changes with every block taken: a viewer recomputes only when it differs from the one it showed.
    std::uint64_t blockCount() const { return blockCount_; }
    int sampleRate() const { return sampleRate_; }

private:
    std::vector<float> samples_;
    int frames_ = 0;
    std::uint64_t blockCount_ = 0;
    int sampleRate_;
};
