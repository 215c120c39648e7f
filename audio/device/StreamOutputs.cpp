/*
 * Collects playable outputs from ALSA, turning to JACK only when ALSA is not compiled in or yields
 * none, so one list never mixes the two. chooseOutput then picks an entry from such a list by name
 * or by its default mark.
 */
#include "audio/device/StreamOutputs.h"

#include "audio/device/AlsaMessages.h"
#include "audio/device/AlsaPcms.h"

#include <algorithm>
#include <exception>

namespace {

std::vector<StreamOutput> alsaOutputs() {
    std::vector<StreamOutput> outputs;
    for (const AlsaPcm& pcm : alsaPcms()) {
        if (!pcm.playback) continue;
        outputs.push_back(
            StreamOutput{RtAudio::LINUX_ALSA, pcm.deviceId, pcm.name, pcm.pcm, pcm.pcm == "default"});
    }
    // Without a default device RtAudio takes the first one for it.
    if (!outputs.empty() && !outputs.front().isDefault) outputs.front().isDefault = true;
    return outputs;
}

// RtAudio asks JACK without starting a server, so with none running this is empty (and quick).
std::vector<StreamOutput> jackOutputs() {
    std::vector<StreamOutput> outputs;
    try {
        RtAudio jack(RtAudio::UNIX_JACK);
        jack.showWarnings(false);
        const unsigned count = jack.getDeviceCount();
        for (unsigned id = 0; id < count; ++id) {
            const RtAudio::DeviceInfo info = jack.getDeviceInfo(id);
            // Skips devices that could not be probed and those that only record.
            if (!info.probed || info.outputChannels == 0) continue;
            StreamOutput output{RtAudio::UNIX_JACK, id, info.name, {}, info.isDefaultOutput};
            // The default goes to the front and the others keep their order: A, B (default), C
            // becomes B, A, C.
            if (output.isDefault)
                outputs.insert(outputs.begin(), output);
            else
                outputs.push_back(output);
        }
    } catch (const std::exception&) {
        // No JACK to ask.
    }
    // After an exception this still returns the outputs gathered before it.
    return outputs;
}

} // namespace

bool rtaudioHasApi(RtAudio::Api api) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

std::vector<StreamOutput> streamOutputs(bool* anySystem) {
    const bool alsa = rtaudioHasApi(RtAudio::LINUX_ALSA), jack = rtaudioHasApi(RtAudio::UNIX_JACK);
    // Set before anything is listed, so a caller can tell an empty list with a sound system from
    // having none compiled in.
    if (anySystem != nullptr) *anySystem = alsa || jack;
    if (alsa) {
        quietAlsaMessages();
        std::vector<StreamOutput> outputs = alsaOutputs();
        if (!outputs.empty()) return outputs;
    }
    return jack ? jackOutputs() : std::vector<StreamOutput>{};
}

const StreamOutput* chooseOutput(const std::vector<StreamOutput>& outputs, const std::string& name) {
    for (const StreamOutput& output : outputs) {
        if (name.empty() ? output.isDefault : output.name == name) return &output;
    }
    // An unknown name gives nullptr rather than another output. The pointer refers into the
    // caller's vector, so it is valid only while that vector lives unchanged.
    return name.empty() && !outputs.empty() ? &outputs.front() : nullptr;
}
