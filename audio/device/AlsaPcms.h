#pragma once
// The ALSA devices as RtAudio (5.x) numbers them: "default" when ALSA has a default control, then every PCM
// device of every card. RtAudio shows a card's device by the card's name ("hw:HDA Intel PCH,0"), which ALSA
// cannot open; the stream needs ALSA's own name ("hw:0,0") to ask, without waiting, whether the device is
// taken (RtAudio opens it blocking, and the kernel then waits for as long as another program holds it).
// Nothing is opened for the list, so a device taken by another program (or by our own stream) stays in it.
#include <string>
#include <vector>

struct AlsaPcm {
    std::string name;      // as RtAudio shows it: "default", "hw:<card name>,<device>"
    std::string pcm;       // as ALSA opens it: "default", "hw:<card>,<device>"
    unsigned deviceId = 0; // RtAudio's number for opening it
    bool playback = false; // it has an output
};

std::vector<AlsaPcm> alsaPcms();

// 0 when `pcm` can be opened for playback now (it is closed again at once), else ALSA's negative errno:
// -EBUSY while another program holds it.
int tryAlsaPlayback(const std::string& pcm);
