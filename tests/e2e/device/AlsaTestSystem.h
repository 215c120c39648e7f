#pragma once
// A sound system of ALSA's alone, set up for one test in a temporary folder: ALSA_CONFIG_PATH names a
// configuration of its own, so no card, server or setting of the machine comes into play. Its default device
// is the paced test sink behind ALSA's file plugin, which writes everything played into played.raw (16-bit
// stereo, no header). JACK is pointed at a server that does not exist.
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AlsaTestSystem {
public:
    // `sinkOptions`: options of the paced sink ("exclusive true", "rate 48000", "fail_after 4410",
    // "stall_while \"@DIR@/stalled\"").
    static std::unique_ptr<AlsaTestSystem> withDevice(const std::string& sinkOptions = {});
    // No device at all.
    static std::unique_ptr<AlsaTestSystem> withoutDevice();
    ~AlsaTestSystem();
    AlsaTestSystem(const AlsaTestSystem&) = delete;
    AlsaTestSystem& operator=(const AlsaTestSystem&) = delete;

    bool valid() const { return valid_; }
    // A file in the test's folder ("@DIR@" in the options above).
    std::string path(const std::string& name) const;
    // The interleaved samples in played.raw.
    std::vector<std::int16_t> played() const;

private:
    explicit AlsaTestSystem(const std::string& configuration);

    QTemporaryDir dir_;
    bool valid_ = false;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_; // the variables set, as they were
};
