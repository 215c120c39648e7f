#pragma once
// The PulseAudio sinks for a program without an event loop (the command-line tool): asks the server and
// waits for the answer, at most `timeoutMs`.
#include "audio/device/PulseSinkList.h"

#include <optional>
#include <vector>

// The sinks under their shown names, the default first (empty when the server has none); nullopt when no
// server answered in time.
std::optional<std::vector<PulseSink>> listPulseOutputs(int timeoutMs);
