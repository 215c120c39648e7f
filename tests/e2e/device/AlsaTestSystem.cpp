/*
 * Builds an ALSA configuration in a temporary folder and points the process environment at it for
 * the lifetime of the object. The two factories differ only in the configuration text they hand to
 * the constructor, which fills in the folder, writes the file and then sets the variables. The
 * object must exist before the code under test opens any sound, and the destructor puts the
 * environment back.
 */
#include "AlsaTestSystem.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

// An object comes back even when the setup failed, so callers have to check valid().
std::unique_ptr<AlsaTestSystem> AlsaTestSystem::withDevice(const std::string& sinkOptions) {
    const std::string plugins = PELMORA_TEST_ALSA_PLUGINS;
    std::string configuration;
    configuration += "ctl_type.pelmora_empty { lib \"" + plugins + "\" }\n";
    configuration += "pcm_type.pelmora_paced { lib \"" + plugins + "\" }\n";
    configuration += "ctl.!default { type pelmora_empty }\n";
    configuration += "pcm.!default {\n";
    configuration += "    type file\n";
    configuration += "    slave.pcm { type pelmora_paced " + sinkOptions + " }\n";
    configuration += "    file \"@DIR@/played.raw\"\n";
    configuration += "    format raw\n";
    configuration += "}\n";
    return std::unique_ptr<AlsaTestSystem>(new AlsaTestSystem(configuration));
}

std::unique_ptr<AlsaTestSystem> AlsaTestSystem::withoutDevice() {
    return std::unique_ptr<AlsaTestSystem>(new AlsaTestSystem("# no device\n"));
}

AlsaTestSystem::AlsaTestSystem(const std::string& configuration) {
    if (!dir_.isValid()) return;
    std::string text = configuration;
    const std::string dir = dir_.path().toStdString();
    // Each search starts again at the front, which ends because the folder path put in does not
    // contain the marker.
    for (std::size_t at = text.find("@DIR@"); at != std::string::npos; at = text.find("@DIR@"))
        text.replace(at, 5, dir);
    QFile file(dir_.filePath("asound.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0)
        return;
    file.close();
    const std::pair<const char*, std::string> variables[] = {
        {"ALSA_CONFIG_PATH", dir + "/asound.conf"},
        {"JACK_DEFAULT_SERVER", "pelmora-test-no-such-server"},
        {"JACK_NO_START_SERVER", "1"},
    };
    for (const auto& [name, value] : variables) {
        const char* old = std::getenv(name);
        // The old value is kept before it is overwritten. An empty optional means the variable was
        // unset, which differs from an empty value.
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    valid_ = true;
}

AlsaTestSystem::~AlsaTestSystem() {
    // After an early return from the constructor this list is empty, and the environment is left
    // alone.
    for (const auto& [name, old] : saved_) {
        if (old)
            ::setenv(name, old->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

std::string AlsaTestSystem::path(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

std::vector<std::int16_t> AlsaTestSystem::played() const {
    QFile file(dir_.filePath("played.raw"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // The division drops an odd last byte: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}
