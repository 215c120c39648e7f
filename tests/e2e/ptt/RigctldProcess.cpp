/*
 * Runs a private rigctld as a forked child and talks to it over loopback TCP. The constructor
 * chooses a port, forks, and polls until a connection succeeds; only then is port_ set, so a
 * failed start leaves it 0 and running() false. Each question about the key opens its own
 * connection, sends one line and reads one line back.
 */
#include "tests/e2e/ptt/RigctldProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace {
sockaddr_in localAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A connection to `port`, or -1; reads and writes on it give up after 10 s.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const sockaddr_in address = localAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool accepts(int port) {
    const int fd = connectTo(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Sends one command line to rigctld and reads its first answer line, without the line end.
std::optional<std::string> ask(int port, const std::string& command) {
    const int fd = connectTo(port);
    if (fd < 0) return std::nullopt;
    const std::string line = command + '\n';
    std::optional<std::string> answer;
    // MSG_NOSIGNAL makes a write to a closed connection fail here instead of raising SIGPIPE,
    // which would end the test.
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        std::string read;
        char c = 0;
        // Byte by byte up to the newline; if the connection closes or times out first, the partial
        // text is dropped and the answer stays nullopt.
        while (::recv(fd, &c, 1, 0) == 1) {
            if (c == '\n') {
                answer = read;
                break;
            }
            read += c;
        }
    }
    ::close(fd);
    return answer;
}
} // namespace

// Binding to port 0 lets the kernel choose, and getsockname tells which port it chose; 0 means
// failure.
int freeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = localAddress(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

RigctldProcess::RigctldProcess() {
    const int port = freeLocalPort();
    const std::string portText = std::to_string(port);
    // Taken before the fork: a parent that died before the child's prctl would send no death
    // signal, so the child compares its parent with this.
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // It ends with the test, also with one that a sanitizer stops midway.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test) ::_exit(127);
        // Its standard output goes nowhere; its error output stays the test's.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
        // The dummy rig keys only with its PTT type set to RIG.
        ::execlp("rigctld", "rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", portText.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) return;
    // At most 100 tries 50 ms apart, about 5 s of pauses, cut short when the child exits, as with
    // 127 after a failed exec.
    for (int i = 0; i < 100 && alive(); ++i) {
        if (accepts(port)) {
            port_ = port;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

RigctldProcess::~RigctldProcess() { kill(); }

bool RigctldProcess::running() const { return port_ > 0 && alive(); }

bool RigctldProcess::alive() const {
    if (pid_ <= 0) return false;
    // Zeroed because waitid also returns 0 when the child has not exited; si_pid still 0 then
    // means it runs.
    siginfo_t info{};
    // Looks without reaping: kill() waits for it.
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

void RigctldProcess::kill() {
    // Also keeps -1 from ::kill, where it would signal every process the test may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::optional<bool> RigctldProcess::keyed() const {
    const auto answer = ask(port_, "t");
    // An error reply is neither 0 nor 1, so it gives nullopt and cannot pass for a released key.
    if (!answer || (*answer != "0" && *answer != "1")) return std::nullopt;
    return *answer == "1";
}

// With no answer the nullopt compares unequal, giving false.
bool RigctldProcess::setKeyed(bool on) const { return ask(port_, on ? "T 1" : "T 0") == "RPRT 0"; }
