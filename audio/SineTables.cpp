/*
 * Only a quarter of the sine is calculated; the rest is mirrored from it, so the second half is
 * the exact negative of the first.
 */
#include "audio/SineTables.h"

#include <cmath>
#include <numbers>

namespace {
// Nearest integer (half-way to even, the default rounding mode), low 16 bits kept.
AudioSample lowBits(long double v) {
    return static_cast<AudioSample>(static_cast<std::uint16_t>(std::llrintl(v)));
}
} // namespace

void buildSineTable(SineTablePtr table, long double amplitude) {
    SineTable& t = *table;
    const AudioSample peak = lowBits(amplitude * 32767.0L);
    t[0] = 0;
    t[8192] = peak;
    t[16384] = 0;
    t[24576] = static_cast<AudioSample>(-peak);
    // Index 0 is left out because its mirror, 32768 - 0, would lie past the table's last entry.
    for (int i = 1; i <= 8191; ++i) {
        const long double x = ((static_cast<long double>(i) * 2.0L) * std::numbers::pi_v<long double>) / 32768.0L;
        const AudioSample v = lowBits((std::sin(x) * 32767.0L) * amplitude);
        t[i] = v;
        t[16384 - i] = v;
        t[16384 + i] = static_cast<AudioSample>(-v);
        t[32768 - i] = static_cast<AudioSample>(-v);
    }
}
