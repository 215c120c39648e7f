/*
 * Turns RtAudio's probe of the devices into decisions: which one to open, whether it takes a
 * format, and which outputs a user may pick. The vector from listDevices is handed on to
 * chooseDevice, whose result is an index into it and serves as RtAudio's device id when the stream
 * is opened. listOutputs works apart from that, with a short-lived RtAudio for each sound system
 * it asks.
 */
#include "audio/device/RtAudioDevices.h"

#include <algorithm>

bool apiCompiled(RtAudio::Api api) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

std::vector<RtAudio::DeviceInfo> listDevices(RtAudio& rtaudio) {
    const unsigned count = rtaudio.getDeviceCount();
    std::vector<RtAudio::DeviceInfo> infos(count);
    // Devices without outputs stay in the list too: leaving one out would shift the later indexes
    // away from their device ids.
    for (unsigned i = 0; i < count; ++i) infos[i] = rtaudio.getDeviceInfo(i);
    return infos;
}

// Not getDefaultOutputDevice(): it lists the devices all over again.
std::size_t chooseDevice(const std::vector<RtAudio::DeviceInfo>& infos, const std::string& name) {
    // This pass runs only without a name. For a microphone, "HDMI" and a default "Analog", an
    // empty name gives 2, "HDMI" gives 1 in the second pass, and an unlisted name gives 3, the
    // size.
    for (std::size_t i = 0; i < infos.size() && name.empty(); ++i) {
        if (infos[i].outputChannels > 0 && infos[i].isDefaultOutput) return i;
    }
    for (std::size_t i = 0; i < infos.size(); ++i) {
        if (infos[i].outputChannels > 0 && (name.empty() || infos[i].name == name)) return i;
    }
    return infos.size();
}

bool deviceAccepts(const RtAudio::DeviceInfo& info, const PcmFormat& format) {
    const auto& rates = info.sampleRates;
    // A device that lists no rates is let through, so a rate it cannot play shows only when the
    // stream is opened.
    return info.outputChannels >= format.channels &&
           (rates.empty() || std::find(rates.begin(), rates.end(), format.samplesPerSec) != rates.end());
}

std::uint32_t openFailure(const std::string& text, bool busy) {
    if (busy) return kDeviceErrorBusy;
    if (text.find("unsupported") != std::string::npos || text.find("not supported") != std::string::npos)
        return kDeviceErrorBadFormat;
    // RtAudioOutput::openStream tries the next sound system only on this code; the others end its
    // search.
    if (text.find("error connecting") != std::string::npos) return kDeviceErrorNoDriver; // no server
    return kDeviceErrorUnspecified;
}

std::vector<OutputDeviceName> listOutputs() {
    quietAlsaMessages();
    for (RtAudio::Api api : kApiPreference) {
        if (!apiCompiled(api)) continue;
        try {
            RtAudio rtaudio(api);
            rtaudio.showWarnings(false);
            std::vector<OutputDeviceName> outputs;
            for (const RtAudio::DeviceInfo& info : listDevices(rtaudio)) {
                if (info.outputChannels == 0) continue;
                OutputDeviceName output{info.name, info.isDefaultOutput};
                // The rest keep the order of the probe: A, B (default), C becomes B, A, C.
                if (output.isDefault) outputs.insert(outputs.begin(), output);
                else outputs.push_back(output);
            }
            if (!outputs.empty()) return outputs;
        } catch (const std::exception&) {
            // This sound system cannot be asked; the next one may be.
        }
    }
    return {};
}
