#pragma once
// The spectrum of a block of samples and its peaks, for the live view. The block (at most the FFT size's
// last samples) is Hann-windowed and zero-padded to the FFT size; magnitudes are in dB relative to full
// scale (a full-scale sine reads 0 dBFS: the window's coherent gain is divided out). A peak is a bin that
// stands above the floor and is the highest within the minimum separation on either side (so the
// window's side lobes, each lower than the one nearer the tone, never count); its frequency and level
// come from a parabola through the log magnitudes of its bin and the two beside it.
//
// The default FFT size, 16384 points for a 250 ms chunk (11025 frames at 44100 Hz): the whole chunk gives
// the narrowest main lobe there is (±8 Hz to the first zeros), so 88.5 Hz stands apart from its 67 Hz and
// 91.5 Hz neighbours; the zero padding to 2.7 Hz bins keeps the parabola's error on a Hann window under
// 0.02 Hz and 0.05 dB (32768 points would gain accuracy nobody reads, at twice the cost).
//
// The FFT plan and every buffer are made once at construction; analyse() allocates nothing.
#include <memory>
#include <span>
#include <vector>

struct SpectralPeak {
    double frequencyHz = 0.0;
    double levelDb = 0.0; // dBFS
};

class SpectrumAnalysis {
public:
    static constexpr int kDefaultFftSize = 16384;
    static constexpr double kDefaultFloorDb = -60.0;
    static constexpr double kDefaultSeparationHz = 10.0;
    // At most this many peaks, the strongest, are kept.
    static constexpr int kMaxPeaks = 8;
    // What a bin with no energy at all reads.
    static constexpr float kSilenceDb = -200.0f;

    // Throws std::invalid_argument for a sample rate that is not positive or an FFT size under 4.
    explicit SpectrumAnalysis(int sampleRate, int fftSize = kDefaultFftSize);
    ~SpectrumAnalysis();
    SpectrumAnalysis(const SpectrumAnalysis&) = delete;
    SpectrumAnalysis& operator=(const SpectrumAnalysis&) = delete;

    // Analyses `samples` (fractions of full scale); beyond the FFT size only the last ones are used.
    void analyse(std::span<const float> samples);

    // Bins 0..fftSize/2, dBFS, at multiples of binHz().
    std::span<const float> magnitudesDb() const { return magnitudesDb_; }
    // The peaks found, by rising frequency.
    std::span<const SpectralPeak> peaks() const { return peaks_; }

    int sampleRate() const { return sampleRate_; }
    int fftSize() const { return fftSize_; }
    double binHz() const { return static_cast<double>(sampleRate_) / fftSize_; }
    double floorDb() const { return floorDb_; }
    void setFloorDb(double db) { floorDb_ = db; }
    double separationHz() const { return separationHz_; }
    void setSeparationHz(double hz) { separationHz_ = hz; }

private:
    void prepareWindow(int length);
    void findPeaks();

    struct Fft;
    int sampleRate_;
    int fftSize_;
    double floorDb_ = kDefaultFloorDb;
    double separationHz_ = kDefaultSeparationHz;
    std::unique_ptr<Fft> fft_;
    std::vector<double> window_; // for the block length last seen
    int windowLength_ = 0;
    double windowSum_ = 0.0;
    std::vector<float> magnitudesDb_;
    std::vector<int> candidates_; // bins that are local maxima above the floor
    std::vector<SpectralPeak> peaks_;
};
