#pragma once
// Soft tone edges: a raised-cosine rise over a tone's first frames and a fall over its last, inside its
// length, so that a tone starts and ends without a click. The first and the last sample of a tone are 0.
// The output engine's generator shapes the rise, the sound device the fall (only it knows, at a stop, which
// frame is the last), the render tool both, with these same gains.
#include "audio/AudioTypes.h"

#include <cstdint>

inline constexpr int kMinSoftEdgeMs = 1;
inline constexpr int kMaxSoftEdgeMs = 10;

// Frames of an edge of `ms` milliseconds (0: no soft edges).
constexpr int softEdgeFrames(int ms) { return ms * kSampleRate / 1000; }

// The gain of the frame `fromEdge` frames away from the tone's edge (0 is its first or its last frame)
// for an edge of `edgeFrames` frames: 0 at the edge, rising as a raised cosine to 1 at `edgeFrames`.
double softEdgeGain(std::int64_t fromEdge, int edgeFrames);

// Scales the stereo frame `frame` by `gain`, rounding to the nearest sample.
void scaleFrame(AudioSample* frame, double gain);

// Scales `frames` frames that are `firstFromEdge`, `firstFromEdge + step`, ... frames away from an edge
// (step +1 for a rise read forwards, -1 for a fall read forwards); frames at or beyond the edge's
// length are left alone.
void shapeEdge(AudioSample* out, int frames, std::int64_t firstFromEdge, int step, int edgeFrames);
