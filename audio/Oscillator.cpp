#include "audio/Oscillator.h"

#include <cmath>

std::optional<std::uint32_t> PhaseStep(long double frequency, long double correction) {
    const long double exact = ((frequency * 1073741824.0L) * correction) / static_cast<long double>(kSampleRate);
    if (!std::isfinite(exact)) return std::nullopt;
    const long double rounded = std::nearbyintl(exact);
    constexpr long double kLimit = 9223372036854775808.0L; // 2^63
    if (rounded >= kLimit || rounded < -kLimit) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llrintl(exact)));
}

namespace {
// The phase of sample k is (phase + k·step) mod 2^30: the unrolled loop computes four of them
// independently of each other, so the reads do not wait on a chain of additions.
template <typename Store>
std::uint32_t RenderPhases(std::uint32_t phase, std::uint32_t step, int frames, Store store) {
    const std::uint32_t s1 = step, s2 = 2 * step, s3 = 3 * step, s4 = 4 * step;
    std::uint32_t p = phase;
    int k = 0;
    for (; k + 4 <= frames; k += 4) {
        store(k, (p & kPhaseMask) >> 15);
        store(k + 1, ((p + s1) & kPhaseMask) >> 15);
        store(k + 2, ((p + s2) & kPhaseMask) >> 15);
        store(k + 3, ((p + s3) & kPhaseMask) >> 15);
        p += s4;
    }
    for (; k < frames; ++k) {
        store(k, (p & kPhaseMask) >> 15);
        p += step;
    }
    return p & kPhaseMask;
}
} // namespace

void RenderTone(const TSineTable& table, Channel channel, audio_sample* destination, long double frequency,
                long double correction, std::uint32_t& phase, int first_index, int frames) {
    const std::uint32_t step = PhaseStep(frequency, correction).value_or(0);
    audio_sample* d = destination + first_index + (channel == Channel::Right ? 1 : 0);
    const audio_sample* t = table.data();
    phase = RenderPhases(phase & kPhaseMask, step, frames,
                            [d, t](int k, std::uint32_t index) { d[2 * k] = t[index]; });
}

void RenderToneStereo(const TSineTable& left, const TSineTable& right, audio_sample* destination,
                      long double frequency, long double correction, std::uint32_t& left_phase,
                      std::uint32_t& right_phase, int frames) {
    const std::uint32_t step = PhaseStep(frequency, correction).value_or(0);
    const audio_sample* l = left.data();
    const audio_sample* r = right.data();
    left_phase = RenderPhases(left_phase & kPhaseMask, step, frames, [destination, l, r](int k, std::uint32_t i) {
        destination[2 * k] = l[i];
        destination[2 * k + 1] = r[i];
    });
    right_phase = left_phase;
}

void MixDtmf(const audio_sample* a, const audio_sample* b, audio_sample* out, int samples) {
    for (int i = 0; i < samples; ++i) out[i] = static_cast<audio_sample>((a[i] >> 1) + (b[i] >> 1));
}
