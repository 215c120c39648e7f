#include "audio/engine/Playback.h"

Playback::Playback(std::uint32_t id, const PlaybackLevels& levels, const SignalGenerator* tables)
    : id_(id), levels_(levels) {
    const SignalGenerator::Allocation allocation = generator_.allocate();
    complete_ = allocation.tables && allocation.secondTables && allocation.scratch;
    generator_.leftAmplitude = levels.leftAmplitude;
    generator_.rightAmplitude = levels.rightAmplitude;
    generator_.correctionFactor = levels.correctionFactor;
    generator_.riseFrames = levels.riseFrames;
    // Every table this playback's steps can need, made here rather than on the sound thread.
    if (tables) generator_.copyTablesFrom(*tables);
    generator_.ensureLeftTable();
    generator_.ensureRightTable();
    generator_.ensureLeftSecondTable();
    generator_.ensureRightSecondTable();
    generator_.callTones.reserve(kSelcallMaxDigits); // a step's call is copied in without allocating
}

void Playback::renderStep(std::size_t step, std::int64_t stepFrame, AudioSample* out, int frames, bool restart) {
    const PlaybackStep& s = steps[step];
    if (s.silence) {
        std::fill_n(out, frames * kChannels, AudioSample{0});
        return;
    }
    if (stepFrame == 0 || restart) {
        // Each signal begins at phase 0 with its rise, as a playback of its own would.
        generator_.frequency = s.frequency;
        generator_.secondFrequency = s.secondFrequency;
        generator_.callTones = s.call; // within the capacity taken by allocate(): no allocation
        generator_.dcsCodeword = s.dcsCodeword;
        generator_.resetPhases();
        generator_.prepareOutput(s.dtmfKey);
    }
    generator_.renderChunk(out, static_cast<std::uint32_t>(frames) * kBytesPerFrame);
}
