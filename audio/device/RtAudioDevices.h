#pragma once
// The outputs RtAudio offers and the one a playback goes to.
#include "audio/device/AlsaMessages.h"
#include "audio/device/AudioOutputDevice.h"

#include <rtaudio/RtAudio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The sound systems tried, in order. PulseAudio comes first (PipeWire desktops serve it too); RtAudio's
// own order would try JACK first and, with no JACK server, take ~70 ms to learn that.
inline constexpr RtAudio::Api kApiPreference[] = {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK};

// True when this RtAudio was built with `api`.
bool apiCompiled(RtAudio::Api api);

// Every device the API lists, probed.
std::vector<RtAudio::DeviceInfo> listDevices(RtAudio& rtaudio);

// The index of the output to play to in `infos`: the one named `name`, or with no name the default output
// (else the first with output channels); infos.size() when there is none.
std::size_t chooseDevice(const std::vector<RtAudio::DeviceInfo>& infos, const std::string& name);

// The device can play `format`: enough output channels and, when it lists its rates, the format's rate.
bool deviceAccepts(const RtAudio::DeviceInfo& info, const PcmFormat& format);

// The device error of a failed open, from RtAudio's words (it gives no code) and whether the device was busy.
std::uint32_t openFailure(const std::string& text, bool busy);

// An output a user can choose: its name as the sound system gives it, and whether it is the default.
struct OutputDeviceName {
    std::string name;
    bool isDefault = false;
};

// The outputs (devices with output channels) of the first sound system in kApiPreference that lists
// one, the default first; empty when none does.
std::vector<OutputDeviceName> listOutputs();
