/*
 * Starts and stops the outside programs the tests need and turns what they record into samples
 * that can be compared. Child processes go through spawn and reap, together in runProgram or apart
 * in MonitorCapture, which keeps parecord running between start and stop. PrivateSoundServer puts
 * PULSE_SERVER into this process's environment and children inherit it, so the server has to be up
 * before a capture starts. A capture is stopped first and read afterwards; the sample helpers then
 * work on interleaved stereo.
 */
#include "DeviceTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// Starts a program with stdout to `stdoutFd` (or /dev/null when -1); its pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, int stdoutFd) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // environ is read at this moment, so a PULSE_SERVER set by ScopedEnv reaches the child.
    // Failure comes back as an error number, not through errno.
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed != 0 ? -1 : pid;
}

int reap(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A program ended by a signal has no exit code and gives -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Appends to `out` without clearing it. The output is read to its end before the child is reaped:
// waiting first would deadlock once the child had filled the pipe.
int runProgram(const std::vector<std::string>& argv, std::string* out) {
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = spawn(argv, pipeFds[1]);
    // The parent's write end has to be closed before reading, or read would never see the end of
    // the stream.
    if (out != nullptr) {
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
    }
    return pid < 0 ? -1 : reap(pid);
}

bool runningInCi() { return qEnvironmentVariable("CI") == "true"; }

PrivateSoundServer::~PrivateSoundServer() {
    kill();
    address_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

bool PrivateSoundServer::start() {
    // The script picks its own runtime directory and exports what a client needs; print it back.
    std::string out;
    // The server outlives the script, so its output goes to /dev/null: holding the pipe open, it
    // would keep runProgram reading.
    const int status = runProgram({"bash", "-c",
                                   "source \"$1\" && start_sound_server >/dev/null 2>&1 && "
                                   "printf '%s\\n%s\\n%s\\n' \"$PELMORA_PULSE_PID\" \"$PULSE_SERVER\" "
                                   "\"$PELMORA_PULSE_DIR\"",
                                   "sound-server", PELMORA_SOURCE_DIR "/scripts/sound-server"},
                                  &out);
    const QStringList lines = QString::fromStdString(out).split('\n');
    // toLong gives 0 for text that is no number, so a blank or garbled pid is refused before any
    // member changes.
    if (status != 0 || lines.size() < 3 || lines[0].toLong() <= 0 || lines[1].isEmpty()) return false;
    pid_ = lines[0].toLong();
    dir_ = lines[2].toStdString();
    address_ = std::make_unique<ScopedEnv>("PULSE_SERVER", lines[1].toStdString());
    return true;
}

void PrivateSoundServer::kill() {
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGKILL);
    // Makes a second call, such as the destructor's after a test's own kill(), signal nothing.
    pid_ = 0;
}

// Keeps the pointer `name`, not a copy, so the text must outlive the object; a string literal
// does.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied, because setenv may invalidate what getenv returned.
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        ::setenv(name_, old_.c_str(), 1);
    } else {
        ::unsetenv(name_);
    }
}

bool PrivateSoundServer::addNullSink(const std::string& name, const std::string& description) {
    // The description is quoted twice: once for the module's arguments, once for the property list.
    return pid_ > 0 && runProgram({"pactl", "load-module", "module-null-sink", "sink_name=" + name,
                                   "rate=44100", "channels=2",
                                   "sink_properties=\"device.description='" + description + "'\""}) == 0;
}

MonitorCapture::MonitorCapture(QString path, std::string source) : path_(std::move(path)), source_(std::move(source)) {}

MonitorCapture::~MonitorCapture() { stop(); }

bool MonitorCapture::start() {
    // A file left from an earlier capture would satisfy the size check below at once.
    QFile::remove(path_);
    pid_ = spawn({"parecord", "--latency-msec=20", "-d", source_, "--file-format=wav",
                  path_.toStdString()},
                 -1);
    // The wait below asks for more than 44 header bytes and 4410 frames of 4 bytes, 17684 bytes in
    // all, or 100 ms at 44100 Hz. If it times out, pid_ stays set and stop() still ends parecord.
    if (pid_ <= 0) return false;
    // The null sink runs even when idle, so the file grows once the recording stream is connected.
    return waitUntil([&] { return bytes() > 44 + 4 * 4410; }, std::chrono::seconds(10));
}

qint64 MonitorCapture::bytes() const { return QFileInfo(path_).size(); }

void MonitorCapture::stop() {
    if (pid_ <= 0) return;
    ::kill(static_cast<pid_t>(pid_), SIGTERM); // parecord finishes the file on SIGTERM
    // Waiting for the exit means the file is complete when samples() reads it.
    reap(static_cast<pid_t>(pid_));
    pid_ = 0;
}

std::vector<std::int16_t> MonitorCapture::samples() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // RIFF chunks after the 12-byte file header; the data chunk runs to the end of what was written.
    qsizetype at = 12;
    // Each chunk is a 4-byte name, a little-endian size and its content, padded to an even length.
    // With a 16-byte format chunk first, `at` goes from 12 to 36, and the samples begin at 44.
    while (at + 8 <= bytes.size()) {
        const auto size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data") {
            const qsizetype count = (bytes.size() - at - 8) / 2;
            std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
            std::memcpy(samples.data(), bytes.constData() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

std::vector<std::int16_t> pattern(std::size_t first, std::size_t frames) {
    std::vector<std::int16_t> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Counts from the start of the pattern, not of this call, so consecutive pieces join
        // without a seam.
        const std::size_t n = first + i;
        samples[2 * i] =
            static_cast<std::int16_t>(std::lround(12000.0 * std::cos(2.0 * std::numbers::pi * 1000.0 * n / 44100.0)));
        // Frame 0 gives 1, frame 31999 gives 32000 and frame 32000 gives 1 again, within the
        // 16-bit range.
        samples[2 * i + 1] = static_cast<std::int16_t>(n % 32000 + 1);
    }
    return samples;
}

std::vector<std::int16_t> soundWithoutGaps(const std::vector<std::int16_t>& samples, std::size_t samplesWanted,
                                           std::size_t& silentFrames) {
    std::vector<std::int16_t> sound;
    silentFrames = 0;
    std::size_t at = 0;
    while (at < samples.size() && samples[at] == 0) ++at;
    at -= at % 2; // the frame holding the first sound
    // Only gaps after the first sound are counted, and only until enough is collected: 0 0 5 6 0 0
    // 7 8 with 4 wanted gives 5 6 7 8 and one silent frame.
    for (; at + 1 < samples.size() && sound.size() < samplesWanted; at += 2) {
        if (samples[at] == 0 && samples[at + 1] == 0) {
            ++silentFrames;
        } else {
            sound.push_back(samples[at]);
            sound.push_back(samples[at + 1]);
        }
    }
    return sound;
}

long firstMismatch(const std::vector<std::int16_t>& got, std::size_t from, const std::vector<std::int16_t>& want) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Running out of captured samples counts as a mismatch; extra ones after the wanted
        // stretch are ignored.
        if (from + i >= got.size() || got[from + i] != want[i]) return static_cast<long>(i);
    }
    return -1;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QTimer tick; // wakes the loop now and then, so the condition is looked at even when no event comes
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Asks once more, so `done` must bear repeated calls, and a condition met just at the timeout
    // still counts.
    return done();
}

void serveEventsFor(std::chrono::milliseconds time) {
    QElapsedTimer clock;
    clock.start();
    // The extra second lets the clock condition end the wait, not the timeout.
    waitUntil([&] { return clock.elapsed() >= time.count(); }, time + std::chrono::seconds(1));
}

std::vector<ToneRun> toneRuns(const std::vector<std::int16_t>& s, std::size_t minSilence) {
    std::vector<ToneRun> tones;
    const std::size_t frames = s.size() / 2;
    std::size_t k = 0;
    while (k < frames) {
        while (k < frames && s[2 * k] == 0 && s[2 * k + 1] == 0) ++k;
        if (k >= frames) break;
        // At k = 0 there is no frame before, and the unsigned subtraction would wrap.
        const std::size_t on = k - (k > 0 ? 1 : 0);
        std::size_t last = k, zeros = 0;
        // Shorter silences stay inside the tone. With minSilence 4, sound in frames 10 to 19 and
        // silence from 20 on, the loop stops at k = 24 and the run is 9 to 20. minSilence must be
        // at least 1, or k would not advance.
        while (k < frames && zeros < minSilence) {
            if (s[2 * k] == 0 && s[2 * k + 1] == 0) {
                ++zeros;
            } else {
                zeros = 0;
                last = k;
            }
            ++k;
        }
        tones.push_back({on, last + 1});
    }
    return tones;
}

std::string multimonDecoded(const QString& wav, const std::vector<std::string>& decoder) {
    const std::string raw = QFile::encodeName(wav + ".raw").toStdString();
    // Converts to 22050 Hz mono 16-bit, the raw format multimon-ng reads. Failures are returned as
    // text, so a comparison in a test shows which program failed.
    if (runProgram({"sox", QFile::encodeName(wav).toStdString(), "-t", "raw", "-r", "22050", "-e", "signed-integer", "-b",
                    "16", "-c", "1", raw, "remix", "1", "pad", "0", "1"}) != 0)
        return "sox failed";
    std::vector<std::string> argv{"multimon-ng", "-q", "-a"};
    argv.insert(argv.end(), decoder.begin(), decoder.end());
    argv.insert(argv.end(), {"-t", "raw", raw});
    std::string out;
    if (runProgram(argv, &out) != 0) return "multimon-ng failed";
    // DTMF and call lines begin with their decoder's name; the CW reader prints its letters alone.
    QByteArray heard = QByteArray::fromStdString(out).replace(QByteArray::fromStdString(decoder.front() + ":"), "");
    // simplified turns line breaks into single spaces, which then go: "DTMF: 1" and "DTMF: 2" on
    // two lines become "12".
    return heard.simplified().replace(" ", "").toStdString();
}
