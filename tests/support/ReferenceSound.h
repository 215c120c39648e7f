#pragma once
// A signal as the generator alone renders it from its first sample (as the render tool drives it): what the
// tests hold the sound engine's output against.
#include "audio/AudioTypes.h"
#include "audio/SignalGenerator.h"
#include "audio/engine/Playback.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// `frames` frames of `step` as the generator renders it on its own, from phase 0.
inline std::vector<AudioSample> reference(const PlaybackStep& step, const PlaybackLevels& levels,
                                          std::int64_t frames) {
    SignalGenerator generator;
    generator.allocate();
    generator.leftAmplitude = levels.leftAmplitude;
    generator.rightAmplitude = levels.rightAmplitude;
    generator.correctionFactor = levels.correctionFactor;
    generator.riseFrames = levels.riseFrames;
    generator.frequency = step.frequency;
    generator.secondFrequency = step.secondFrequency;
    generator.callTones = step.call;
    generator.dcsCodeword = step.dcsCodeword;
    generator.resetPhases();
    generator.prepareOutput(step.dtmfKey);
    std::vector<AudioSample> out(static_cast<std::size_t>(frames) * kChannels);
    for (std::int64_t at = 0; at < frames; at += 4096) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::int64_t>(4096, frames - at));
        generator.renderChunk(out.data() + at * kChannels, chunk * kBytesPerFrame);
    }
    return out;
}
