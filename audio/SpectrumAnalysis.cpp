#include "audio/SpectrumAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

// FFTW's buffers (aligned for its SIMD code) and the plan over them.
struct SpectrumAnalysis::Fft {
    explicit Fft(int size) {
        input = fftw_alloc_real(static_cast<std::size_t>(size));
        output = fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
        // FFTW_ESTIMATE leaves the buffers alone and plans at once; MEASURE would run FFTs to choose.
        if (input && output) plan = fftw_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE);
        if (!plan) {
            release();
            throw std::bad_alloc();
        }
    }
    ~Fft() { release(); }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    void release() {
        if (plan) fftw_destroy_plan(plan);
        fftw_free(output);
        fftw_free(input);
        plan = nullptr;
        output = nullptr;
        input = nullptr;
    }

    double* input = nullptr;
    fftw_complex* output = nullptr;
    fftw_plan plan = nullptr;
};

namespace {
int checkedFftSize(int sampleRate, int fftSize) {
    if (sampleRate <= 0 || fftSize < 4) throw std::invalid_argument("spectrum analysis: bad sample rate or FFT size");
    return fftSize;
}
} // namespace

SpectrumAnalysis::SpectrumAnalysis(int sampleRate, int fftSize)
    : sampleRate_(sampleRate), fftSize_(checkedFftSize(sampleRate, fftSize)), fft_(std::make_unique<Fft>(fftSize)),
      window_(static_cast<std::size_t>(fftSize)),
      magnitudesDb_(static_cast<std::size_t>(fftSize / 2 + 1), kSilenceDb) {
    candidates_.reserve(magnitudesDb_.size() / 2 + 1);
    peaks_.reserve(magnitudesDb_.size() / 2 + 1);
}

SpectrumAnalysis::~SpectrumAnalysis() = default;

void SpectrumAnalysis::prepareWindow(int length) {
    if (length == windowLength_) return;
    windowLength_ = length;
    windowSum_ = 0.0;
    for (int n = 0; n < length; ++n) {
        // The symmetric Hann window: zero at both ends.
        window_[n] = length > 1 ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / (length - 1)) : 1.0;
        windowSum_ += window_[n];
    }
}

void SpectrumAnalysis::analyse(std::span<const float> samples) {
    const int length = static_cast<int>(std::min<std::size_t>(samples.size(), static_cast<std::size_t>(fftSize_)));
    const float* block = samples.data() + (samples.size() - static_cast<std::size_t>(length));
    prepareWindow(length);
    double* in = fft_->input;
    for (int n = 0; n < length; ++n) in[n] = window_[n] * block[n];
    std::fill(in + length, in + fftSize_, 0.0);
    fftw_execute(fft_->plan);

    // |X| × 2 / Σw is a sine's amplitude: the window's coherent gain divided out, both sides counted.
    const double scale = windowSum_ > 0.0 ? 2.0 / windowSum_ : 0.0;
    const double powerScale = scale * scale;
    const fftw_complex* out = fft_->output;
    for (std::size_t k = 0; k < magnitudesDb_.size(); ++k) {
        const double power = (out[k][0] * out[k][0] + out[k][1] * out[k][1]) * powerScale;
        magnitudesDb_[k] = power > 1e-20 ? static_cast<float>(10.0 * std::log10(power)) : kSilenceDb;
    }
    findPeaks();
}

void SpectrumAnalysis::findPeaks() {
    candidates_.clear();
    peaks_.clear();
    const int last = static_cast<int>(magnitudesDb_.size()) - 1;
    const int reach = std::max(1, static_cast<int>(std::ceil(separationHz_ / binHz())));
    const float* m = magnitudesDb_.data();
    for (int k = 1; k < last; ++k) {
        if (m[k] < floorDb_ || m[k] <= m[k - 1] || m[k] < m[k + 1]) continue;
        // The highest within the separation on either side; of equal bins the lowest counts.
        bool highest = true;
        for (int j = std::max(0, k - reach); j <= std::min(last, k + reach) && highest; ++j)
            highest = j == k || m[j] < m[k] || (m[j] == m[k] && j > k);
        if (highest) candidates_.push_back(k);
    }
    // The strongest kMaxPeaks, then by frequency.
    if (static_cast<int>(candidates_.size()) > kMaxPeaks) {
        std::partial_sort(candidates_.begin(), candidates_.begin() + kMaxPeaks, candidates_.end(),
                          [m](int a, int b) { return m[a] > m[b]; });
        candidates_.resize(kMaxPeaks);
        std::sort(candidates_.begin(), candidates_.end());
    }
    for (int k : candidates_) {
        // A parabola through the three log magnitudes: its vertex is the tone's frequency and level.
        const double a = m[k - 1], b = m[k], c = m[k + 1];
        const double curvature = a - 2.0 * b + c;
        const double offset = curvature < 0.0 ? 0.5 * (a - c) / curvature : 0.0;
        peaks_.push_back({(k + offset) * binHz(), b - 0.25 * (a - c) * offset});
    }
}
