#pragma once
#include <cstdint>

// The linear factor of an attenuation of `p` dB (a level bar position, 0..26): exactly 1 at 0 dB,
// otherwise 10^(-p/20) with the exponent taken as an 80-bit quotient.
long double levelToAmplitude(std::int32_t p);
