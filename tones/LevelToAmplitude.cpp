/*
 * Turns an attenuation in dB into a linear factor: 20 gives 0.1.
 */
#include "tones/LevelToAmplitude.h"

#include <cmath>

long double levelToAmplitude(std::int32_t p) {
    if (p == 0) return 1.0L;
    return std::pow(10.0L, -static_cast<long double>(p) / 20.0L);
}
