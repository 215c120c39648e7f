#include "audio/Oscillator.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::optional<std::uint32_t> phaseStep(long double frequency, long double correction) {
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
std::uint32_t renderPhases(std::uint32_t phase, std::uint32_t step, int frames, Store store) {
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

void renderTone(const SineTable& table, Channel channel, AudioSample* destination, long double frequency,
                long double correction, std::uint32_t& phase, int firstIndex, int frames) {
    const std::uint32_t step = phaseStep(frequency, correction).value_or(0);
    AudioSample* d = destination + firstIndex + (channel == Channel::Right ? 1 : 0);
    const AudioSample* t = table.data();
    phase = renderPhases(phase & kPhaseMask, step, frames,
                            [d, t](int k, std::uint32_t index) { d[2 * k] = t[index]; });
}

void mixDtmf(const AudioSample* a, const AudioSample* b, AudioSample* out, int samples) {
    for (int i = 0; i < samples; ++i) out[i] = static_cast<AudioSample>((a[i] >> 1) + (b[i] >> 1));
}

void buildStereoTable(const SineTable& left, const SineTable& right, int shift, StereoTable& stereo) {
    for (int i = 0; i < kSineTableEntries; ++i) {
        const AudioSample frame[2] = {static_cast<AudioSample>(left[i] >> shift),
                                       static_cast<AudioSample>(right[i] >> shift)};
        std::memcpy(&stereo[i], frame, sizeof frame);
    }
}

// The frame loops keep the phase scaled by 4 in 32 bits: the wrap of the 32-bit addition is then the
// modulo 2^30 of the phase, and the table index (phase >> 15) is the scaled phase >> 17.
namespace {
constexpr int kScale = 2;
constexpr int kIndexShift = 15 + kScale;

// Adds the two 16-bit lanes of x and y separately (modulo 2^16 each, no carry between them).
inline std::uint32_t addLanes(std::uint32_t x, std::uint32_t y) {
    return ((x & 0x7FFF7FFFu) + (y & 0x7FFF7FFFu)) ^ ((x ^ y) & 0x80008000u);
}
} // namespace

void renderStereoFrames(const StereoTable& table, AudioSample* destination, long double frequency,
                        long double correction, std::uint32_t& phase, int frames) {
    const std::uint32_t step = phaseStep(frequency, correction).value_or(0) << kScale;
    const std::uint32_t* t = table.data();
    std::uint32_t p = (phase & kPhaseMask) << kScale;
    // Four frames a round, each from the round's phase: no chain of additions between the reads.
    const std::uint32_t s2 = 2 * step, s3 = 3 * step, s4 = 4 * step;
    int k = 0;
    for (; k + 4 <= frames; k += 4) {
        std::memcpy(destination + 2 * k, &t[p >> kIndexShift], sizeof(std::uint32_t));
        std::memcpy(destination + 2 * k + 2, &t[(p + step) >> kIndexShift], sizeof(std::uint32_t));
        std::memcpy(destination + 2 * k + 4, &t[(p + s2) >> kIndexShift], sizeof(std::uint32_t));
        std::memcpy(destination + 2 * k + 6, &t[(p + s3) >> kIndexShift], sizeof(std::uint32_t));
        p += s4;
    }
    for (; k < frames; ++k) {
        std::memcpy(destination + 2 * k, &t[p >> kIndexShift], sizeof(std::uint32_t));
        p += step;
    }
    phase = p >> kScale;
}

void renderDtmfFrames(const StereoTable& half, const StereoTable& halfBis, AudioSample* destination,
                      long double frequency, long double frequencyBis, long double correction,
                      std::uint32_t& phase, std::uint32_t& phaseBis, int frames) {
    const std::uint32_t step = phaseStep(frequency, correction).value_or(0) << kScale;
    const std::uint32_t stepBis = phaseStep(frequencyBis, correction).value_or(0) << kScale;
    const std::uint32_t* a = half.data();
    const std::uint32_t* b = halfBis.data();
    std::uint32_t p = (phase & kPhaseMask) << kScale;
    std::uint32_t q = (phaseBis & kPhaseMask) << kScale;
    int k = 0;
#if defined(__SSE2__)
    // Four frames at a time: their reads are independent, and one 16-bit addition mixes all eight lanes.
    const std::uint32_t s2 = 2 * step, s3 = 3 * step, s4 = 4 * step;
    const std::uint32_t b2 = 2 * stepBis, b3 = 3 * stepBis, b4 = 4 * stepBis;
    for (; k + 4 <= frames; k += 4) {
        const __m128i x = _mm_setr_epi32(static_cast<int>(a[p >> kIndexShift]),
                                         static_cast<int>(a[(p + step) >> kIndexShift]),
                                         static_cast<int>(a[(p + s2) >> kIndexShift]),
                                         static_cast<int>(a[(p + s3) >> kIndexShift]));
        const __m128i y = _mm_setr_epi32(static_cast<int>(b[q >> kIndexShift]),
                                         static_cast<int>(b[(q + stepBis) >> kIndexShift]),
                                         static_cast<int>(b[(q + b2) >> kIndexShift]),
                                         static_cast<int>(b[(q + b3) >> kIndexShift]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * k), _mm_add_epi16(x, y));
        p += s4;
        q += b4;
    }
#endif
    for (; k < frames; ++k) {
        const std::uint32_t mixed = addLanes(a[p >> kIndexShift], b[q >> kIndexShift]);
        std::memcpy(destination + 2 * k, &mixed, sizeof mixed);
        p += step;
        q += stepBis;
    }
    phase = p >> kScale;
    phaseBis = q >> kScale;
}
