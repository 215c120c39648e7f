#include "audio/engine/Playback.h"

#include "audio/SoftEdges.h"

#include <algorithm>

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
    if (!subTone_.prepare(levels.subTone, levels.subToneLeftAmplitude, levels.subToneRightAmplitude))
        complete_ = false;
}

void Playback::beginSignal(const PlaybackStep& s) {
    generator_.riseFrames = s.edgeFrames >= 0 ? s.edgeFrames : levels_.riseFrames;
    if (s.reversePhase) {
        // The tone goes on, turned over: no rise, no new phase.
        constexpr std::uint32_t kHalfTurn = (kPhaseMask + 1) / 2;
        generator_.leftPhase = (generator_.leftPhase + kHalfTurn) & kPhaseMask;
        generator_.rightPhase = (generator_.rightPhase + kHalfTurn) & kPhaseMask;
        generator_.riseFrames = 0;
    } else {
        // Each signal begins at phase 0 with its rise, as a playback of its own would.
        generator_.resetPhases();
    }
    generator_.frequency = s.frequency;
    generator_.secondFrequency = s.secondFrequency;
    generator_.callTones = s.call; // within the capacity taken by allocate(): no allocation
    generator_.dcsCodeword = s.dcsCodeword;
    generator_.prepareOutput(s.dtmfKey != 0 || s.twoTone ? 1 : 0);
}

int Playback::fallFramesOf(std::size_t step) const {
    // A tone that goes on turned over in the next step does not fall before it.
    if (step + 1 < steps.size() && steps[step + 1].reversePhase) return 0;
    const PlaybackStep& s = steps[step];
    return s.edgeFrames >= 0 ? s.edgeFrames : levels_.fallFrames;
}

void Playback::renderStep(std::size_t step, std::int64_t stepFrame, std::int64_t stepEnd, AudioSample* out, int frames,
                          bool restart) {
    const PlaybackStep& s = steps[step];
    if (s.silence || s.turnOff) {
        std::fill_n(out, frames * kChannels, AudioSample{0});
    } else {
        if (stepFrame == 0 || restart) beginSignal(s);
        generator_.renderChunk(out, static_cast<std::uint32_t>(frames) * kBytesPerFrame);
        const int fall = fallFramesOf(step);
        if (stepEnd != kUntilStopped && fall > 0 && stepEnd - stepFrame - frames < fall)
            shapeEdge(out, frames, stepEnd - stepFrame - 1, -1, fall);
    }
    if (s.underSubTone) {
        if (s.turnOff && stepFrame == 0) subTone_.turnOff();
        subTone_.addTo(out, frames, generator_.correctionFactor);
    }
}
