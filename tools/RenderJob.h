#pragma once
// What pelmora-render is asked to write: a row of tones, each followed by its spacing, at one level,
// with the channel switches and the clock correction of the window.
#include "audio/AudioTypes.h"
#include "tones/SelcallCall.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct ToneToRender {
    int dtmfKeyIndex = 0; // 0 for a single tone, 1..16 for a DTMF key pair
    double fMin = 0.0;
    double fMinBis = 0.0;
    std::optional<std::uint32_t> dcsCodeword = std::nullopt; // a DCS code's bit stream instead of a tone
};

struct RenderJob {
    QString output;
    std::vector<ToneToRender> tones;
    std::int32_t lengthMs = 500;
    std::int32_t spacingMs = 0;
    std::int32_t levelDb = 6;
    bool left = true;
    bool right = true;
    std::int32_t correctionPerMille = 0;
    std::int32_t softEdgeMs = 0; // each tone's rise and fall; 0 off
    // A selective call instead of `tones`: gapless, the spacing after the last; its tones' ends are counted
    // from its start, so the call lasts its tones' total length to the frame.
    std::vector<SelcallTone> callTones;
    std::int32_t sampleRate = kSampleRate; // frames per second of the file; lengths are counted in its frames
};

// Frames of a tone or spacing of `ms` milliseconds at `rate` frames per second: the fraction of a frame is
// dropped.
constexpr std::int64_t framesOf(std::int32_t ms, std::int32_t rate) {
    return static_cast<std::int64_t>(ms) * rate / 1000;
}
