#pragma once
// A tool's request resolved as the window resolves its tones: the transmission's signals in order, their
// timing at a sample rate, and the sub-tone. Both tools build their steps from these.
#include "audio/SubTone.h"
#include "session/TransmissionSteps.h"
#include "tools/ToneCommandLine.h"

#include <vector>

std::vector<TransmissionSignal> transmissionSignalsOf(const ToneRequest& request);
TransmissionTiming transmissionTimingOf(const ToneRequest& request, std::int32_t sampleRate);
// Every step of the request's transmission at `sampleRate`.
std::vector<PlaybackStep> transmissionStepsOf(const ToneRequest& request, std::int32_t sampleRate);
