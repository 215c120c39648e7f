#pragma once
// A five-tone call as the signal generator renders it, and how far it splatters: for the tests that hold the
// call to phase continuity and for the benchmark that measures it.
#include "audio/SignalGenerator.h"
#include "tests/support/Spectrum.h"
#include "tones/LevelToAmplitude.h"
#include "tones/SelcallCall.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The call's left channel at `levelDb`. With `restartEachTone` every tone begins again at phase 0, as separate
// tones would: the way calls were sent before, kept for the comparison.
inline std::vector<double> renderedCall(const std::vector<SelcallTone>& tones, int levelDb, bool restartEachTone) {
    SignalGenerator generator;
    generator.allocate();
    generator.leftAmplitude = generator.rightAmplitude = static_cast<double>(levelToAmplitude(levelDb));
    const std::vector<SignalGenerator::CallTone> call = SignalGenerator::callOf(tones);
    std::vector<AudioSample> out(static_cast<std::size_t>(SignalGenerator::callLengthFrames(call)) * kChannels);
    generator.resetPhases();
    if (restartEachTone) {
        std::int64_t from = 0;
        for (const SignalGenerator::CallTone& tone : call) {
            generator.frequency = tone.frequency;
            generator.resetPhases();
            generator.prepareOutput(0);
            generator.renderChunk(out.data() + from * kChannels,
                                  static_cast<std::uint32_t>((tone.endFrame - from) * kBytesPerFrame));
            from = tone.endFrame;
        }
    } else {
        generator.callTones = call;
        generator.prepareOutput(0);
        for (std::int64_t at = 0; at < static_cast<std::int64_t>(out.size() / kChannels); at += 4096) {
            const std::int64_t frames = std::min<std::int64_t>(4096, static_cast<std::int64_t>(out.size() / kChannels) - at);
            generator.renderChunk(out.data() + at * kChannels, static_cast<std::uint32_t>(frames * kBytesPerFrame));
        }
    }
    std::vector<double> left(out.size() / kChannels);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = out[i * kChannels];
    return left;
}

// The strongest line between `fromHz` and `toHz` in any 4096-frame window (a quarter window apart) of `sound`,
// in dB below the strongest line of all.
inline double splatterDb(const std::vector<double>& sound, double fromHz, double toHz) {
    constexpr std::size_t kWindow = 4096;
    double strongest = 0.0, inBand = 0.0;
    for (std::size_t at = 0; at + kWindow <= sound.size(); at += kWindow / 4) {
        const std::vector<double> magnitude =
            magnitudeSpectrum(std::vector<double>(sound.begin() + static_cast<std::ptrdiff_t>(at),
                                                  sound.begin() + static_cast<std::ptrdiff_t>(at + kWindow)));
        for (std::size_t k = 0; k < magnitude.size(); ++k) {
            const double hz = static_cast<double>(k) * kSampleRate / kWindow;
            strongest = std::max(strongest, magnitude[k]);
            if (hz >= fromHz && hz <= toHz) inBand = std::max(inBand, magnitude[k]);
        }
    }
    return 20.0 * std::log10(inBand / strongest);
}

// The largest change between two samples next to each other.
inline double largestStep(const std::vector<double>& sound) {
    double step = 0.0;
    for (std::size_t i = 1; i < sound.size(); ++i) step = std::max(step, std::abs(sound[i] - sound[i - 1]));
    return step;
}
