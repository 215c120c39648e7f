#pragma once
// A DCS codeword as audio: its 23 bits sent over and over at 134.4 bit/s (times the clock correction), a 1 bit
// the channel's positive level, a 0 bit its negative level. Each change of level is a Gaussian smooth step (the
// step response of a Gaussian low-pass, -3 dB at 100 Hz), so the bit stream keeps below 300 Hz where a DCS
// decoder listens and stays out of the voice band; the step never overshoots, so the wave's peak is the level a
// sine at that level reaches. A playback opens with the step from silence into bit 0.
#include "audio/AudioTypes.h"

#include <cstdint>

inline constexpr double kDcsBitRate = 134.4; // bit/s

class DcsWaveform {
public:
    // A new playback of `codeword` (bit 0 first) at the channels' linear amplitudes (0 for a channel
    // switched off), scaled as the sine tables are: amplitude × 32767.
    void start(std::uint32_t codeword, double leftAmplitude, double rightAmplitude);
    // Renders `frames` interleaved stereo frames, continuing where the last call ended; `correction` is
    // 1 + per mille / 1000, read afresh for every call. Allocates nothing.
    void render(AudioSample* out, int frames, long double correction);

private:
    // The level of bit number `n` of the stream: +1, -1, or 0 before the first bit.
    double level(int n) const;

    std::uint32_t codeword_ = 0;
    double leftScale_ = 0.0, rightScale_ = 0.0;
    // Bits counted from the playback's start, kept in 23..45 once the first word is out so that the bit
    // before the current one is always a sent bit; -1 for the lead-in from silence.
    int bitNumber_ = -1;
    std::uint32_t fraction_ = 0;
    double previous_ = 0.0, current_ = 0.0, next_ = 0.0; // levels of bits n-1, n and n+1
};
