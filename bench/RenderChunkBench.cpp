// Rendering one 250 ms chunk (44100 bytes) against copying the same bytes, in the same run.
#include "audio/SignalGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
// 44100 bytes are 11025 stereo frames of two 16-bit samples, which last a quarter of a second at
// 44100 frames per second.
constexpr std::uint32_t kChunkBytes = 44100;

void Memcpy(benchmark::State& state) {
    std::vector<char> from(kChunkBytes, 1), to(kChunkBytes);
    for (auto _ : state) {
        // Letting the source pointer escape keeps the compiler from treating the copied bytes as
        // known constants.
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), kChunkBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kChunkBytes);
}

void renderChunk(benchmark::State& state, int dtmfKeyIndex) {
    SignalGenerator g;
    g.allocate();
    g.leftAmplitude = g.rightAmplitude = 0.50118723362727224;
    // Index 0 measures a single 1000 Hz tone; any other index takes 697 Hz, which forms a pair
    // with the 1209 Hz set below.
    g.frequency = dtmfKeyIndex ? 697.0 : 1000.0;
    g.secondFrequency = 1209.0;
    g.resetPhases();
    // The byte count comes from the generator and sizes both the buffer, at two bytes per sample,
    // and the throughput figure. This setup stays outside the loop, so it is not timed.
    const std::uint32_t bytes = g.prepareOutput(dtmfKeyIndex);
    std::vector<AudioSample> out(bytes / 2);
    for (auto _ : state) {
        g.renderChunk(out.data(), bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

void RenderChunkSingle(benchmark::State& state) {
    renderChunk(state, 0);
}
void RenderChunkDtmf(benchmark::State& state) {
    renderChunk(state, 1);
}

BENCHMARK(Memcpy);
BENCHMARK(RenderChunkSingle);
BENCHMARK(RenderChunkDtmf);

// Prints each rendering time as a multiple of the memcpy time measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    // Entries are keyed by the run name without an aggregate suffix, so a later repetition or the
    // median overwrites what the same benchmark stored before.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median (reported after the runs) stands for the benchmark.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    // The ratios wait until all benchmarks have reported. If a filter left Memcpy out there is
    // nothing to divide by and no ratio is printed; a missing rendering benchmark is just skipped.
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto memcpyTime = times_.find("Memcpy");
        if (memcpyTime == times_.end()) return;
        const std::pair<const char*, double> goals[] = {{"RenderChunkSingle", 3.0}, {"RenderChunkDtmf", 6.0}};
        for (auto [name, goal] : goals) {
            const auto t = times_.find(name);
            if (t == times_.end()) continue;
            const double real = t->second.first / memcpyTime->second.first;
            const double cpu = t->second.second / memcpyTime->second.second;
            // The smaller ratio decides, so 3.4x in real time with 2.9x in CPU time still meets a
            // goal of 3. The verdict is only printed and does not change the exit code.
            std::printf("%-18s %6.2fx memcpy in real time, %6.2fx in CPU time (goal <= %.0fx: %s)\n", name,
                        real, cpu, goal, std::min(real, cpu) <= goal ? "met" : "NOT met");
        }
    }

  private:
    std::map<std::string, std::pair<double, double>> times_; // real, CPU
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
