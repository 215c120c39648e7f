#include "audio/RenderedSignalTap.h"

#include <algorithm>

RenderedSignalTap::RenderedSignalTap(int sampleRate) : samples_(kCapacityFrames, 0.0f), sampleRate_(sampleRate) {}

void RenderedSignalTap::take(const AudioSample* interleaved, std::uint32_t bytes) {
    const int frames = static_cast<int>(std::min<std::uint32_t>(bytes / kBytesPerFrame, kCapacityFrames));
    constexpr float kScale = 1.0f / (2.0f * 32768.0f); // the mean of two channels, as a fraction of full scale
    for (int i = 0; i < frames; ++i)
        samples_[i] = (static_cast<float>(interleaved[2 * i]) + static_cast<float>(interleaved[2 * i + 1])) * kScale;
    frames_ = frames;
    ++blockCount_;
}

void RenderedSignalTap::takeRing(const AudioSample* ring, std::size_t start, std::size_t size, int frames) {
    frames = std::min(frames, kCapacityFrames);
    constexpr float kScale = 1.0f / (2.0f * 32768.0f);
    const std::size_t ringFrames = size / kChannels;
    // The newest `frames` frames end just before `start` (the oldest, where the next write goes).
    std::size_t at = (start / kChannels + ringFrames - static_cast<std::size_t>(frames) % ringFrames) % ringFrames;
    for (int i = 0; i < frames; ++i) {
        samples_[i] = (static_cast<float>(ring[2 * at]) + static_cast<float>(ring[2 * at + 1])) * kScale;
        at = (at + 1) % ringFrames;
    }
    frames_ = frames;
    ++blockCount_;
}
