#pragma once
// The magnitude spectrum of a signal for the tests: a Blackman-Harris window (sidelobes below -92 dB, so a
// strong line does not hide what lies beside it) and a radix-2 FFT. The program itself needs no FFT.
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

// |X(k)| for k = 0 .. n/2 of the first n samples, n the largest power of two that fits.
inline std::vector<double> magnitudeSpectrum(const std::vector<double>& samples) {
    std::size_t n = 1;
    while (n * 2 <= samples.size()) n *= 2;
    std::vector<std::complex<double>> x(n);
    const double twoPi = 2.0 * std::numbers::pi;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = twoPi * static_cast<double>(i) / static_cast<double>(n - 1);
        const double window = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        x[i] = samples[i] * window;
    }
    for (std::size_t i = 1, j = 0; i < n; ++i) { // bit-reversed order
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -twoPi / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k, w *= turn) {
                const std::complex<double> a = x[start + k], b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
    std::vector<double> magnitude(n / 2 + 1);
    for (std::size_t k = 0; k < magnitude.size(); ++k) magnitude[k] = std::abs(x[k]);
    return magnitude;
}
