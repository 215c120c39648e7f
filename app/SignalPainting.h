#pragma once
// How the live view draws a block of the signal sent: its waveform above (the block's first
// kWaveformMs, with a time axis) and its spectrum below (0 Hz to the span chosen, -100..0 dBFS with grid
// lines, the analysis's floor dashed), each peak marked and labelled with its frequency and level. A block
// of a playback that has ended is drawn grey. Painting only: the window and the benchmark both use it.
#include "audio/SpectrumAnalysis.h"

#include <QString>

#include <span>

class QPainter;
class QRect;

struct SignalPicture {
    std::span<const float> samples; // the block, fractions of full scale
    int sampleRate = 0;
    const SpectrumAnalysis* analysis = nullptr; // of the same block; null before the first
    double spanHz = 4000.0;                     // the spectrum's right edge
    bool current = true;                        // false: the playback ended, drawn grey
};

inline constexpr double kWaveformMs = 30.0;
inline constexpr double kSpectrumTopDb = 0.0;
inline constexpr double kSpectrumBottomDb = -100.0;

void paintSignalPicture(QPainter& painter, const QRect& area, const SignalPicture& picture);

// "88.5 Hz −20.1 dB": one decimal each, a true minus sign.
QString peakText(const SpectralPeak& peak);
// A number of `decimals` decimals with a true minus sign (U+2212), never "−0.0".
QString signedNumber(double value, int decimals);
