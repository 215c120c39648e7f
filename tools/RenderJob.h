#pragma once
// What pelmora-render is asked to write: a row of tones, each followed by its spacing, at one level,
// with the channel switches and the clock correction of the window.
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
    // The tones are one selective call: no spacing between them, only after the last; their lengths are
    // counted together (callFrames), so the call lasts its tones' total length to the frame.
    bool oneCall = false;
};

// Frames of a tone or spacing of `ms` milliseconds: the fraction of a frame is dropped.
constexpr std::int64_t framesOf(std::int32_t ms) {
    return static_cast<std::int64_t>(ms) * 44100 / 1000;
}

// Frames from the start of a call to the end of its tone number `tones` (counted from 1), each tone `ms`
// long: the fraction of a frame is carried from tone to tone and dropped once, at the end.
constexpr std::int64_t callFrames(std::int64_t tones, std::int32_t ms) {
    return tones * ms * 44100 / 1000;
}
