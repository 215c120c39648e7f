#pragma once
// The PulseAudio sinks a user can send the tones to, under the names the program shows and stores.
//
// A sink is shown by its description ("Built-in Audio Analog Stereo"). Two sinks may share one (two
// identical USB dongles): then each of them is shown as "description (sink name)", so that every shown
// name is unique and a stored one keeps meaning the same sink whichever of the two is plugged in first.
// A name is looked up as the shown name, the sink's own name, or "description (sink name)", so a stored
// name still finds its sink when the other dongle has gone and the long form is no longer shown.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct PulseSink {
    std::string sinkName;    // the server's name for it ("alsa_output.usb-...")
    std::string description; // its description, as the server gives it
    std::string shownName;   // unique among the listed sinks
    bool isDefault = false;
};

// Gives every sink its shown name and puts the default sink (`defaultSink`, a sink name) first.
std::vector<PulseSink> nameSinks(std::vector<PulseSink> sinks, const std::string& defaultSink);

// The sink `name` means among `sinks` (see above); null when none.
const PulseSink* findSink(const std::vector<PulseSink>& sinks, const std::string& name);

// The list as last heard from the server, written by the sound thread and read by the window's thread.
class PulseSinkList {
public:
    void publish(std::vector<PulseSink> sinks);
    void clear();
    std::vector<PulseSink> sinks() const;
    // The sink name of the sink `name` means, when it is listed.
    std::optional<std::string> sinkNameOf(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::vector<PulseSink> sinks_;
};
