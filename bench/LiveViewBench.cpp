// What one update of the live view costs: the analysis of a 250 ms chunk (a DTMF pair over a CTCSS tone)
// and the picture painted into an image of the view's usual size, offscreen. The view updates at most ten
// times a second, so its share of a core is the time per update × 10 per second.
#include "app/SignalPainting.h"
#include "audio/RenderedSignalTap.h"
#include "audio/SpectrumAnalysis.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kChunkFrames = 11025;
const QSize kViewSize(740, 460); // the drawing area of the view at its first size

RenderedSignalTap& chunk() {
    static RenderedSignalTap tap = [] {
        RenderedSignalTap t;
        std::vector<AudioSample> stereo(2 * kChunkFrames);
        for (int n = 0; n < kChunkFrames; ++n) {
            const double time = static_cast<double>(n) / kSampleRate;
            const double v = 0.25 * std::sin(2 * std::numbers::pi * 697 * time) +
                             0.25 * std::sin(2 * std::numbers::pi * 1209 * time) +
                             0.1 * std::sin(2 * std::numbers::pi * 88.5 * time);
            stereo[2 * n] = stereo[2 * n + 1] = static_cast<AudioSample>(std::lround(32767 * v));
        }
        t.take(stereo.data(), static_cast<std::uint32_t>(stereo.size() * sizeof(AudioSample)));
        return t;
    }();
    return tap;
}

void analysis(benchmark::State& state) {
    SpectrumAnalysis spectrum(kSampleRate);
    for (auto _ : state) {
        spectrum.analyse(chunk().samples());
        benchmark::DoNotOptimize(spectrum.peaks().data());
    }
}
BENCHMARK(analysis)->Unit(benchmark::kMicrosecond);

void paint(benchmark::State& state) {
    SpectrumAnalysis spectrum(kSampleRate);
    spectrum.analyse(chunk().samples());
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    const SignalPicture picture{chunk().samples(), kSampleRate, &spectrum, 4000.0, true};
    for (auto _ : state) {
        QPainter painter(&image);
        paintSignalPicture(painter, image.rect(), picture);
    }
}
BENCHMARK(paint)->Unit(benchmark::kMicrosecond);

// One update as the view makes it: a new chunk analysed and drawn.
void update(benchmark::State& state) {
    SpectrumAnalysis spectrum(kSampleRate);
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        spectrum.analyse(chunk().samples());
        QPainter painter(&image);
        paintSignalPicture(painter, image.rect(), {chunk().samples(), kSampleRate, &spectrum, 4000.0, true});
    }
    // The share of one core at ten updates a second: seconds per update × 10 per second.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double percent = 100.0 * 10.0 * seconds / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.SetLabel(std::to_string(percent).substr(0, 4) + "% of one core at 10 updates/s");
}
BENCHMARK(update)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the labels
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
