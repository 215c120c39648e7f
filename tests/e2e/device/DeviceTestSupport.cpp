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

// Starts a program with stdout to `stdout_fd` (or /dev/null when -1); its pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int stdout_fd) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed != 0 ? -1 : pid;
}

int Reap(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int RunProgram(const std::vector<std::string>& argv, std::string* out) {
    int pipe_fds[2] = {-1, -1};
    if (out != nullptr && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = Spawn(argv, pipe_fds[1]);
    if (out != nullptr) {
        ::close(pipe_fds[1]);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<std::size_t>(n));
        ::close(pipe_fds[0]);
    }
    return pid < 0 ? -1 : Reap(pid);
}

bool SoundServerReachable() {
    return !qEnvironmentVariableIsEmpty("PULSE_SERVER") && RunProgram({"pactl", "info"}) == 0;
}

bool RunningInCi() { return qEnvironmentVariable("CI") == "true"; }

PrivateSoundServer::~PrivateSoundServer() {
    Kill();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

bool PrivateSoundServer::Start() {
    // The script picks its own runtime directory and exports what a client needs; print it back.
    std::string out;
    const int status = RunProgram({"bash", "-c",
                                   "source \"$1\" && start_sound_server >/dev/null 2>&1 && "
                                   "printf '%s\\n%s\\n%s\\n' \"$PELMORA_PULSE_PID\" \"$PULSE_SERVER\" "
                                   "\"$PELMORA_PULSE_DIR\"",
                                   "sound-server", PELMORA_SOURCE_DIR "/scripts/sound-server"},
                                  &out);
    const QStringList lines = QString::fromStdString(out).split('\n');
    if (status != 0 || lines.size() < 3) return false;
    pid_ = lines[0].toLong();
    address_ = lines[1].toStdString();
    dir_ = lines[2].toStdString();
    return pid_ > 0 && !address_.empty();
}

void PrivateSoundServer::Kill() {
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGKILL);
    pid_ = 0;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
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

MonitorCapture::MonitorCapture(QString path) : path_(std::move(path)) {}

MonitorCapture::~MonitorCapture() { Stop(); }

bool MonitorCapture::Start() {
    QFile::remove(path_);
    const std::string sink = qEnvironmentVariable("PELMORA_SINK", "pelmora_null").toStdString();
    pid_ = Spawn({"parecord", "--latency-msec=20", "-d", sink + ".monitor", "--file-format=wav", path_.toStdString()},
                 -1);
    if (pid_ <= 0) return false;
    // The null sink runs even when idle, so the file grows once the recording stream is connected.
    return WaitUntil([&] { return Bytes() > 44 + 4 * 4410; }, std::chrono::seconds(10));
}

qint64 MonitorCapture::Bytes() const { return QFileInfo(path_).size(); }

void MonitorCapture::Stop() {
    if (pid_ <= 0) return;
    ::kill(static_cast<pid_t>(pid_), SIGTERM); // parecord finishes the file on SIGTERM
    Reap(static_cast<pid_t>(pid_));
    pid_ = 0;
}

std::vector<std::int16_t> MonitorCapture::Samples() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // RIFF chunks after the 12-byte file header; the data chunk runs to the end of what was written.
    qsizetype at = 12;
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

std::vector<std::int16_t> Pattern(std::size_t first, std::size_t frames) {
    std::vector<std::int16_t> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t n = first + i;
        samples[2 * i] =
            static_cast<std::int16_t>(std::lround(12000.0 * std::cos(2.0 * std::numbers::pi * 1000.0 * n / 44100.0)));
        samples[2 * i + 1] = static_cast<std::int16_t>(n % 32000 + 1);
    }
    return samples;
}

long FirstMismatch(const std::vector<std::int16_t>& got, std::size_t from, const std::vector<std::int16_t>& want) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (from + i >= got.size() || got[from + i] != want[i]) return static_cast<long>(i);
    }
    return -1;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QTimer tick; // wakes the loop now and then, so the condition is looked at even when no event comes
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return done();
}

void ServeEventsFor(std::chrono::milliseconds time) {
    QElapsedTimer clock;
    clock.start();
    WaitUntil([&] { return clock.elapsed() >= time.count(); }, time + std::chrono::seconds(1));
}

void RecordingClient::Note(std::string entry) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) all_on_ui_thread = false;
    log.push_back(std::move(entry));
}

void RecordingClient::MMWomOpen() {
    Note("open");
    if (on_open) on_open();
}

void RecordingClient::MMWomDone(WaveHeader* header) {
    Note("done " + std::to_string(header->user));
    if (on_done) on_done(header);
}

void RecordingClient::MMWomClose() {
    Note("close");
    if (on_close) on_close();
}

void RecordingClient::MMWomError(std::uint32_t code) {
    Note("error " + std::to_string(code));
    if (on_error) on_error();
}

int RecordingClient::Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& entry : log) n += entry.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

ChunkPlayer::ChunkPlayer(WaveOutDevice& device, int chunks) : device_(device), chunks_(chunks) {
    for (std::size_t i = 0; i < 2; ++i) {
        buffers_[i].resize(2 * kChunkFrames);
        headers_[i].data = buffers_[i].data();
        headers_[i].user = i + 1;
    }
}

void ChunkPlayer::Start() {
    for (auto& header : headers_) {
        device_.prepare(&header);
        FillAndWrite(&header);
    }
}

void ChunkPlayer::FillAndWrite(WaveHeader* header) {
    if (!requeue || written_ == chunks_) return;
    const auto chunk = Pattern(static_cast<std::size_t>(written_) * kChunkFrames, kChunkFrames);
    std::memcpy(header->data, chunk.data(), chunk.size() * sizeof(std::int16_t));
    header->buffer_length = static_cast<std::uint32_t>(chunk.size() * sizeof(std::int16_t));
    device_.write(header);
    ++written_;
}
