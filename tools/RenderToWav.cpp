#include "tools/RenderToWav.h"

#include "audio/SignalGenerator.h"
#include "audio/SoftEdges.h"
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

    SignalGenerator generator;
    const SignalGenerator::Allocation allocation = generator.allocate();
    if (!allocation.tables || !allocation.secondTables || !allocation.scratch)
        return QStringLiteral("out of memory");
    const double amplitude = static_cast<double>(levelToAmplitude(job.levelDb));
    generator.leftAmplitude = job.left ? amplitude : 0.0;
    generator.rightAmplitude = job.right ? amplitude : 0.0;
    // The generator steps its phases per frame at 44100 Hz: at another rate each frame is that many more of
    // its steps (exactly 1 at 44100, so those files stay as they were).
    const long double rateScale = static_cast<long double>(kSampleRate) / job.sampleRate;
    generator.correctionFactor = (1.0L + static_cast<long double>(job.correctionPerMille) / 1000.0L) * rateScale;

    // Soft edges: the generator shapes each tone's rise, the fall is shaped here as the device shapes it.
    const int edgeFrames = static_cast<int>(framesOf(job.softEdgeMs, job.sampleRate));
    generator.riseFrames = edgeFrames;

    std::vector<AudioSample> chunk(chunkBytes(generator.chunkMs) / sizeof(AudioSample));
    const auto writeFrames = [&](std::int64_t count, bool silence) {
        const std::int64_t framesPerChunk = static_cast<std::int64_t>(chunk.size()) / kChannels;
        for (std::int64_t left = count; left > 0;) {
            const std::int64_t frames = std::min(left, framesPerChunk);
            if (silence) {
                std::fill(chunk.begin(), chunk.end(), AudioSample{0});
            } else {
                generator.renderChunk(chunk.data(), static_cast<std::uint32_t>(frames * kBytesPerFrame));
                if (left - frames < edgeFrames) shapeEdge(chunk.data(), static_cast<int>(frames), left - 1, -1, edgeFrames);
            }
            if (!sound.write(chunk.data(), frames * kChannels)) return false;
            left -= frames;
        }
        return true;
    };
    const bool oneCall = !job.callTones.empty();
    if (oneCall) {
        // The call's tones go as one playback does, gapless, then the spacing.
        generator.callTones = SignalGenerator::callOf(job.callTones, job.sampleRate);
        generator.resetPhases();
        generator.prepareOutput(0);
        if (!writeFrames(SignalGenerator::callLengthFrames(generator.callTones), false) ||
            !writeFrames(framesOf(job.spacingMs, job.sampleRate), true))
            return writeFailed();
    }
    for (std::size_t index = 0; !oneCall && index < job.tones.size(); ++index) {
        const ToneToRender& tone = job.tones[index];
        // Every tone starts afresh at phase 0, as a new playback does.
        generator.frequency = tone.fMin;
        generator.secondFrequency = tone.fMinBis;
        generator.dcsCodeword = tone.dcsCodeword;
        generator.resetPhases();
        generator.prepareOutput(tone.dtmfKeyIndex);
        if (!writeFrames(framesOf(job.lengthMs, job.sampleRate), false) || !writeFrames(framesOf(job.spacingMs, job.sampleRate), true))
            return writeFailed();
    }
    if (!sound.close()) return writeFailed();
    if (!temp.commit(target))
        return QStringLiteral("cannot write %1: %2").arg(quoted(job.output), systemError(errno));
    return {};
}
