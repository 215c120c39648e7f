/*
 * Runs a pulseaudio child process for a test and points the test's own PulseAudio clients at it.
 * start() makes a temporary folder, spawns the server with its socket there, sets the client
 * variables and polls until the server answers. The other methods act on the child through pid_,
 * which is above zero only between a successful spawn and kill(), and do nothing without one.
 */
#include "PulseTestServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Only what PulseAudio needs, all pointing into the server's folder, so that it writes nothing elsewhere.
std::vector<std::string> serverEnvironment(const std::string& dir) {
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir, "HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/config",
                                    "XDG_STATE_HOME=" + dir + "/state"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    return env;
}

} // namespace

PulseTestServer::~PulseTestServer() {
    // The server ends first, so that it writes nothing more into the folder while remove_all()
    // empties it.
    kill();
    address_.reset();
    cookie_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

bool PulseTestServer::start(bool nullSink) {
    char pattern[] = "/tmp/pelmora-pulse.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return false;
    dir_ = pattern;
    const std::string socket = dir_ + "/native";
    std::vector<std::string> argv = {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                                     "--disallow-exit", "--use-pid-file=no",
                                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket};
    if (nullSink) argv.push_back("--load=module-null-sink sink_name=pelmora_null norewinds=1 rate=44100 channels=2");
    const std::vector<std::string> env = serverEnvironment(dir_);
    std::vector<char*> args, envp;
    // These pointers refer into argv and env, so both vectors must be complete by now and outlive
    // the spawn call.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    pid_ = pid;
    // Set before the polling below, since pactl finds the server through PULSE_SERVER.
    address_ = std::make_unique<ScopedEnv>("PULSE_SERVER", "unix:" + socket);
    cookie_ = std::make_unique<ScopedEnv>("PULSE_COOKIE", dir_ + "/cookie");
    // At most 100 tries with 50 ms between them: 5 s of pauses plus pactl's own time. After a
    // false here the child may still run, and the destructor ends it.
    for (int i = 0; i < 100; ++i) {
        if (runProgram({"sh", "-c", "pactl info >/dev/null 2>&1"}) == 0) return true; // quiet until it is up
        ::usleep(50'000);
    }
    return false;
}

bool PulseTestServer::addNullSink(const std::string& name, const std::string& description) {
    // The nested quotes keep a description with spaces in one piece.
    return pid_ > 0 && runProgram({"pactl", "load-module", "module-null-sink", "sink_name=" + name, "rate=44100",
                                   "channels=2", "norewinds=1",
                                   "sink_properties=\"device.description='" + description + "'\""}) == 0;
}

void PulseTestServer::hang() {
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGSTOP);
}

void PulseTestServer::resume() {
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGCONT);
}

void PulseTestServer::kill() {
    // Also protects the test itself: ::kill() with pid 0 would signal its whole process group.
    if (pid_ <= 0) return;
    ::kill(static_cast<pid_t>(pid_), SIGKILL); // ends a stopped one too
    ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    // The child is reaped and its pid may be reused, so a second kill(), such as the destructor's,
    // must not signal it.
    pid_ = 0;
}
