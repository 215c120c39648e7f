#include "audio/DcsWaveform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {
// The smooth step H(x), x in bits from the change of level, as a table over -1..1 bit. A Gaussian low-pass,
// -3 dB at 100 Hz, has a time spread sigma = sqrt(ln 2) / (2 pi 100 Hz) = 1.33 ms, 0.178 bit: its step response
// is the normal distribution's, cut at 5 sigma (0.89 bit, so at most the bits either side of the current one
// reach into it) and stretched to run exactly from 0 to 1 there. Nothing above 300 Hz stays within 40 dB of
// the spectrum's peak (the tests measure it).
constexpr double kCutoffHz = 100.0;
constexpr double kSpreadSigmas = 5.0;
constexpr int kHalfEntries = 1024; // per bit
constexpr int kStepEntries = 2 * kHalfEntries + 1;
constexpr int kFractionShift = 32 - 10; // 2^10 entries per bit

double stepSigmaBits() { return std::sqrt(std::log(2.0)) / (2.0 * std::numbers::pi * kCutoffHz) * kDcsBitRate; }

const std::array<double, kStepEntries>& stepTable() {
    static const std::array<double, kStepEntries> table = [] {
        std::array<double, kStepEntries> step{};
        const double sigma = stepSigmaBits();
        const double edge = kSpreadSigmas * sigma;
        const auto normal = [&](double x) { return 0.5 * std::erfc(-x / (sigma * std::sqrt(2.0))); };
        const double low = normal(-edge), high = normal(edge);
        for (int i = 0; i < kStepEntries; ++i) {
            const double x = static_cast<double>(i - kHalfEntries) / kHalfEntries;
            step[static_cast<std::size_t>(i)] = x <= -edge ? 0.0 : x >= edge ? 1.0 : (normal(x) - low) / (high - low);
        }
        return step;
    }();
    return table;
}

// H at entry `base` plus the fraction's position, linearly between entries.
double stepAt(const std::array<double, kStepEntries>& step, int base, std::uint32_t fraction) {
    const auto index = static_cast<std::size_t>(base) + (fraction >> kFractionShift);
    const double weight = static_cast<double>(fraction & ((1u << kFractionShift) - 1)) / (1u << kFractionShift);
    return step[index] + (step[index + 1] - step[index]) * weight;
}
} // namespace

void DcsWaveform::start(std::uint32_t codeword, double leftAmplitude, double rightAmplitude) {
    stepTable(); // built once, before any rendering
    codeword_ = codeword;
    leftScale_ = leftAmplitude * 32767.0;
    rightScale_ = rightAmplitude * 32767.0;
    // The lead-in: silence as bit -1, from where bit 0's step begins.
    const double lead = kSpreadSigmas * stepSigmaBits();
    bitNumber_ = -1;
    fraction_ = static_cast<std::uint32_t>(std::ldexp(1.0 - lead, 32));
    previous_ = level(-2);
    current_ = level(-1);
    next_ = level(0);
}

double DcsWaveform::level(int n) const {
    if (n < 0) return 0.0;
    return (codeword_ >> (n % 23)) & 1u ? 1.0 : -1.0;
}

void DcsWaveform::render(AudioSample* out, int frames, long double correction) {
    const std::array<double, kStepEntries>& step = stepTable();
    const long double perFrame = std::ldexp(static_cast<long double>(kDcsBitRate) * correction / kSampleRate, 32);
    const auto increment = static_cast<std::uint64_t>(std::llround(std::clamp<long double>(perFrame, 0.0L, 0x1p31L)));
    for (int i = 0; i < frames; ++i) {
        // The current bit's own step (H(f)) and the next one's (H(f - 1)): the level is a weighted mean of the
        // three bits' levels with weights that add up to 1, so it never leaves -1..1.
        const double rise = stepAt(step, kHalfEntries, fraction_);
        const double fall = stepAt(step, 0, fraction_);
        const double value = previous_ * (1.0 - rise) + current_ * (rise - fall) + next_ * fall;
        out[2 * i] = static_cast<AudioSample>(std::lrint(std::clamp(value * leftScale_, -32767.0, 32767.0)));
        out[2 * i + 1] = static_cast<AudioSample>(std::lrint(std::clamp(value * rightScale_, -32767.0, 32767.0)));
        const std::uint64_t position = std::uint64_t{fraction_} + increment;
        fraction_ = static_cast<std::uint32_t>(position);
        if (position >> 32) {
            if (++bitNumber_ == 46) bitNumber_ = 23;
            previous_ = current_;
            current_ = next_;
            next_ = level(bitNumber_ + 1);
        }
    }
}
