#pragma once
// What pelmora-render is asked to write: one transmission's steps (its signals in order, the spacings, the
// sub-tone's marks, the turn-off) at one level, with the channel switches, the clock correction and the soft
// edges of the window, at a sample rate.
#include "audio/AudioTypes.h"
#include "audio/SubTone.h"
#include "audio/SubToneMix.h"
#include "audio/engine/Playback.h"

#include <QString>

#include <cstdint>
#include <vector>

struct RenderJob {
    QString output;
    std::vector<PlaybackStep> steps;
    std::int32_t levelDb = 6;
    bool left = true;
    bool right = true;
    std::int32_t correctionPerMille = 0;
    std::int32_t softEdgeMs = 0; // each tone's rise and fall; 0 off
    std::int32_t sampleRate = kSampleRate; // frames per second of the file; lengths are counted in its frames
    SubToneChoice subTone;                 // none, or under the steps marked for it
    std::int32_t subToneLevelDb = kDefaultSubToneLevelDb;
};

// Frames of a tone or spacing of `ms` milliseconds at `rate` frames per second: the fraction of a frame is
// dropped.
constexpr std::int64_t framesOf(std::int32_t ms, std::int32_t rate) {
    return static_cast<std::int64_t>(ms) * rate / 1000;
}
