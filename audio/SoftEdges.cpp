/*
 * A frame's gain depends only on its distance from the edge, so one curve serves both rise and
 * fall.
 */
#include "audio/SoftEdges.h"

#include <cmath>
#include <numbers>

double softEdgeGain(std::int64_t fromEdge, int edgeFrames) {
    // Tested first, so that an edge of 0 frames gives full gain and never reaches the division.
    if (fromEdge >= edgeFrames) return 1.0;
    if (fromEdge <= 0) return 0.0;
    return 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(fromEdge) / edgeFrames));
}

void scaleFrame(AudioSample* frame, double gain) {
    for (int c = 0; c < kChannels; ++c) frame[c] = static_cast<AudioSample>(std::lround(frame[c] * gain));
}

void shapeEdge(AudioSample* out, int frames, std::int64_t firstFromEdge, int step, int edgeFrames) {
    for (int i = 0; i < frames; ++i) {
        const std::int64_t fromEdge = firstFromEdge + static_cast<std::int64_t>(step) * i;
        if (fromEdge < edgeFrames) scaleFrame(out + i * kChannels, softEdgeGain(fromEdge, edgeFrames));
    }
}
