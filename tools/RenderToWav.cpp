#include "tools/RenderToWav.h"

#include "audio/SubToneMix.h"
#include "audio/engine/Playback.h"
#include "tones/LevelToAmplitude.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The temporary file's name for the signal handler: an interrupted run must not leave it behind.
char gTempPath[4096];

extern "C" void removeTempAndDie(int sig) {
    if (gTempPath[0] != '\0') ::unlink(gTempPath);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

QString quoted(const QString& path) {
    return u'\'' + path + u'\'';
}
QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// The temporary output: removed when it goes out of scope unless it was renamed to its final name.
class TempFile {
  public:
    // Creates "<dir>/.<name>.XXXXXX" with the permissions a new file would have; fd < 0 on failure.
    explicit TempFile(const std::filesystem::path& target) {
        const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
        // Built by appending: g++ 12 at -O2 warns (-Wrestrict) wrongly on "." + std::string.
        std::string name = ".";
        name.append(target.filename().string()).append(".XXXXXX");
        std::string pattern = (dir / name).string();
        if (pattern.size() >= sizeof gTempPath) {
            errno = ENAMETOOLONG;
            return;
        }
        fd = ::mkstemp(pattern.data());
        if (fd < 0) return;
        path = pattern;
        std::memcpy(gTempPath, path.c_str(), path.size() + 1);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            std::signal(sig, removeTempAndDie);
    }
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
        gTempPath[0] = '\0';
    }
    // Closes the file and gives it its final name; false (errno set) when either fails.
    bool commit(const std::filesystem::path& target) {
        const int closing = fd;
        fd = -1;
        if (::close(closing) != 0 || ::rename(path.c_str(), target.c_str()) != 0) return false;
        path.clear();
        return true;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd = -1;
    std::string path;
};

// Frames rendered and written at once.
constexpr int kChunkFrames = 11025;

// The job's levels as a playback takes them. The generator steps its phases per frame at 44100 Hz: at another
// rate each frame is that many more of its steps (exactly 1 at 44100, so those files stay as they were).
PlaybackLevels levelsOf(const RenderJob& job, long double rateScale) {
    const double amplitude = static_cast<double>(levelToAmplitude(job.levelDb));
    const SubToneMix mix = job.subTone.any() ? subToneMix(amplitude, job.subToneLevelDb) : SubToneMix{amplitude, 0.0};
    PlaybackLevels levels;
    levels.leftAmplitude = job.left ? mix.signalAmplitude : 0.0;
    levels.rightAmplitude = job.right ? mix.signalAmplitude : 0.0;
    levels.correctionFactor = (1.0L + static_cast<long double>(job.correctionPerMille) / 1000.0L) * rateScale;
    levels.riseFrames = levels.fallFrames = static_cast<int>(framesOf(job.softEdgeMs, job.sampleRate));
    levels.subTone = job.subTone;
    levels.subToneLeftAmplitude = job.left ? mix.subToneAmplitude : 0.0;
    levels.subToneRightAmplitude = job.right ? mix.subToneAmplitude : 0.0;
    return levels;
}

class SoundFile {
  public:
    SoundFile(int fd, int sampleRate) {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = kChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    }
    ~SoundFile() {
        if (file) sf_close(file);
    }
    // False when not all samples were written.
    bool write(const AudioSample* samples, sf_count_t count) {
        return sf_write_short(file, samples, count) == count;
    }
    // Writes the header's final sizes and closes; false when that fails.
    bool close() {
        const int result = sf_close(file);
        file = nullptr;
        return result == 0;
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    SNDFILE* file = nullptr;
};
} // namespace

QString renderToWav(const RenderJob& job) {
    const std::filesystem::path target(QFile::encodeName(job.output).toStdString());
    // The file is replaced by a rename: never do that to a directory, a device or a link.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return QStringLiteral("cannot write %1: not a regular file").arg(quoted(job.output));

    TempFile temp(target);
    if (temp.fd < 0) return QStringLiteral("cannot write %1: %2").arg(quoted(job.output), systemError(errno));
    SoundFile sound(temp.fd, job.sampleRate);
    if (!sound.file)
        return QStringLiteral("cannot write %1: %2")
            .arg(quoted(job.output), QString::fromUtf8(sf_strerror(nullptr)));
    const auto writeFailed = [&] {
        return QStringLiteral("cannot write %1: %2")
            .arg(quoted(job.output), QString::fromUtf8(sf_strerror(sound.file)));
    };

    // The same playback the sound engine renders, stepped through here frame-exactly.
    const long double rateScale = static_cast<long double>(kSampleRate) / job.sampleRate;
    Playback playback(1, levelsOf(job, rateScale));
    if (!playback.complete()) return QStringLiteral("out of memory");
    playback.steps = job.steps;

    std::vector<AudioSample> chunk(static_cast<std::size_t>(kChunkFrames) * kChannels);
    for (std::size_t step = 0; step < playback.steps.size(); ++step) {
        const std::int64_t end = playback.steps[step].frames;
        for (std::int64_t at = 0; at < end;) {
            const int frames = static_cast<int>(std::min<std::int64_t>(kChunkFrames, end - at));
            playback.renderStep(step, at, end, chunk.data(), frames, false);
            if (!sound.write(chunk.data(), static_cast<sf_count_t>(frames) * kChannels)) return writeFailed();
            at += frames;
        }
    }
    if (!sound.close()) return writeFailed();
    if (!temp.commit(target))
        return QStringLiteral("cannot write %1: %2").arg(quoted(job.output), systemError(errno));
    return {};
}
