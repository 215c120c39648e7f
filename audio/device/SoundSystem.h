#pragma once
// The sound system this machine offers, chosen once at start: a PulseAudio server (PipeWire's PulseAudio
// service too) when one is there, else ALSA (or JACK) through RtAudio, for a station computer that runs no
// sound server. Either way one stream pulls its sound from the engine.
#include "audio/device/SoundCards.h"
#include "audio/device/SoundStream.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SoundSystem {
    std::unique_ptr<SoundStream> stream;
    std::unique_ptr<SoundCards> cards; // the outputs to choose from, for the window
};

// The stream (not yet opened) on the output `outputName` (empty: the default output), its sound server's
// buffer `latencyMs` long: short for a window whose presses must be heard at once, longer for a script
// that plays a whole transmission and needs no quick reaction (it rides out longer stalls of the machine).
inline constexpr int kInteractiveLatencyMs = 20;
inline constexpr int kScriptLatencyMs = 100;
SoundSystem openSoundSystem(SoundEngine& engine, const std::string& outputName,
                            int latencyMs = kInteractiveLatencyMs);

// The outputs, the default first, for a listing on the command line; nullopt when the sound server did not
// answer within `timeoutMs`.
std::optional<std::vector<SoundCard>> listSoundOutputs(int timeoutMs);
