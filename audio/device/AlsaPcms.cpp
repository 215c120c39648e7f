#include "audio/device/AlsaPcms.h"

#include <alsa/asoundlib.h>

#include <cstdlib>

namespace {

bool hasDefaultControl() {
    snd_ctl_t* control = nullptr;
    if (snd_ctl_open(&control, "default", SND_CTL_NONBLOCK) < 0) return false;
    snd_ctl_close(control);
    return true;
}

bool playsBack(snd_ctl_t* control, int device) {
    snd_pcm_info_t* info = nullptr;
    snd_pcm_info_alloca(&info);
    snd_pcm_info_set_device(info, static_cast<unsigned>(device));
    snd_pcm_info_set_subdevice(info, 0);
    snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
    return snd_ctl_pcm_info(control, info) >= 0;
}

std::string cardName(int card) {
    char* name = nullptr;
    if (snd_card_get_name(card, &name) < 0 || name == nullptr) return std::to_string(card);
    std::string copy = name;
    std::free(name);
    return copy;
}

} // namespace

std::vector<AlsaPcm> alsaPcms() {
    std::vector<AlsaPcm> pcms;
    if (hasDefaultControl()) pcms.push_back(AlsaPcm{"default", "default", 0, true});
    // RtAudio opens a card's device by counting "default" as its device 0 even when there is none (its
    // list then starts one lower, and the last card device cannot be opened at all).
    unsigned deviceId = 1;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        // Appended rather than "hw:" + ...: GCC 12's optimiser warns falsely (-Wrestrict) on that form.
        std::string hw = "hw:";
        hw += std::to_string(card);
        snd_ctl_t* control = nullptr;
        if (snd_ctl_open(&control, hw.c_str(), SND_CTL_NONBLOCK) < 0) continue;
        std::string shown = "hw:";
        shown += cardName(card);
        int device = -1;
        while (snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
            std::string suffix = ",";
            suffix += std::to_string(device);
            pcms.push_back(AlsaPcm{shown + suffix, hw + suffix, deviceId++, playsBack(control, device)});
        }
        snd_ctl_close(control);
    }
    return pcms;
}

int tryAlsaPlayback(const std::string& pcm) {
    snd_pcm_t* handle = nullptr;
    const int result = snd_pcm_open(&handle, pcm.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result == 0) snd_pcm_close(handle);
    return result;
}
