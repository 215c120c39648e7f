/*
 * Shares full scale between a signal and its sub-tone.
 */
#include "audio/SubToneMix.h"

#include "tones/LevelToAmplitude.h"

SubToneMix subToneMix(double amplitude, int subToneDb) {
    const double ratio = static_cast<double>(levelToAmplitude(subToneDb));
    const double peak = amplitude * (1.0 + ratio);
    // Amplitude 1 with ratio 0.25 peaks at 1.25, giving 0.8 and 0.2.
    const double scale = peak > 1.0 ? 1.0 / peak : 1.0;
    return {amplitude * scale, amplitude * ratio * scale};
}
