#pragma once
// A DCS receiver of the tests' own, to read back what the program sends: a low-pass, one slice per bit at the
// bit rate it is told, the slicing instant that opens the eye widest, then every standard code whose codeword,
// normal or inverted, is a rotation of the 23 bits received (a receiver cannot tell 023 I from 047 N: both come
// back, each with the bit the stream began at).
#include "tones/DcsCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct DcsReading {
    int code = 0;
    bool inverted = false;
    int firstBit = 0; // the codeword's bit the received stream began with

    friend bool operator==(const DcsReading&, const DcsReading&) = default;
};

// `samples` is one channel at `sampleRate`; the bit rate is 134.4 bit/s times `correction`. Empty when fewer
// than two words were received or the bits do not repeat every 23 bits.
inline std::vector<DcsReading> decodeDcs(const std::vector<double>& samples, double sampleRate, double correction) {
    // Low-pass: a moving average over a 300 Hz period.
    const auto width = static_cast<std::size_t>(sampleRate / 300.0);
    if (samples.size() <= width) return {};
    std::vector<double> smooth(samples.size() - width);
    double sum = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += samples[i];
        if (i >= width) sum -= samples[i - width];
        if (i + 1 >= width && i + 1 - width < smooth.size()) smooth[i + 1 - width] = sum / static_cast<double>(width);
    }
    const double samplesPerBit = sampleRate / (134.4 * correction);
    const auto at = [&](double t) { return smooth[static_cast<std::size_t>(std::lround(t))]; };
    const auto slices = static_cast<int>((static_cast<double>(smooth.size()) - 1.0) / samplesPerBit);
    // The instant within a bit where the eye is widest.
    double bestOffset = 0.0, bestOpening = -1.0;
    for (int step = 0; step < 32; ++step) {
        const double offset = samplesPerBit * step / 32.0;
        double opening = 0.0;
        for (int k = 0; k < slices; ++k) opening += std::abs(at(offset + k * samplesPerBit));
        if (opening > bestOpening) bestOpening = opening, bestOffset = offset;
    }
    // The bits, from the first slice that stands clear of silence.
    double peak = 0.0;
    for (double v : smooth) peak = std::max(peak, std::abs(v));
    std::vector<int> bits;
    for (int k = 0; k < slices; ++k) {
        const double v = at(bestOffset + k * samplesPerBit);
        if (bits.empty() && std::abs(v) < peak / 2) continue;
        bits.push_back(v > 0 ? 1 : 0);
    }
    if (bits.size() < 2 * kDcsCodewordBits) return {};
    for (std::size_t k = kDcsCodewordBits; k < bits.size(); ++k)
        if (bits[k] != bits[k - kDcsCodewordBits]) return {};
    std::uint32_t word = 0; // bit i: the i-th bit received
    for (int i = 0; i < kDcsCodewordBits; ++i) word |= static_cast<std::uint32_t>(bits[static_cast<std::size_t>(i)]) << i;

    std::vector<DcsReading> readings;
    for (int code : kDcsCodes) {
        for (bool inverted : {false, true}) {
            const std::uint32_t codeword = *dcsCodeword(code, inverted);
            for (int first = 0; first < kDcsCodewordBits; ++first) {
                // Received bit i is the codeword's bit (first + i) mod 23.
                const std::uint32_t rotated =
                    ((codeword >> first) | (codeword << (kDcsCodewordBits - first))) & kDcsCodewordMask;
                if (rotated == word) readings.push_back({code, inverted, first});
            }
        }
    }
    return readings;
}
