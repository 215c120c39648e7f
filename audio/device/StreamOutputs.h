#pragma once
// The outputs the RtAudio stream plays to where no sound server runs: ALSA's devices, or, when ALSA has
// none, those of a running JACK server. RtAudio's PulseAudio backend is never asked (with a server that
// has no sink it crashes while listing).
#include <rtaudio/RtAudio.h>

#include <string>
#include <vector>

struct StreamOutput {
    RtAudio::Api api = RtAudio::LINUX_ALSA;
    unsigned deviceId = 0; // RtAudio's number for it
    std::string name;      // as the user sees it, as RtAudio lists it
    std::string alsaPcm;   // ALSA's name for it; empty for JACK
    bool isDefault = false;
};

// True when this RtAudio was built with `api`.
bool rtaudioHasApi(RtAudio::Api api);

// The outputs, the default first; empty when there is none. `anySystem` (if given) tells whether RtAudio
// has ALSA or JACK at all.
std::vector<StreamOutput> streamOutputs(bool* anySystem = nullptr);

// The output named `name`, or with no name the default one; nullptr when there is none.
const StreamOutput* chooseOutput(const std::vector<StreamOutput>& outputs, const std::string& name);
