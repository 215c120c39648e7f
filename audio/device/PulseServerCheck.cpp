#include "audio/device/PulseServerCheck.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A connection to a listening local socket is accepted by the kernel at once, even from a server that
// is busy (or stopped): this never waits.
bool socketAccepts(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

// One entry of PULSE_SERVER ("unix:/path", "/path", "tcp:host:port", "host", each possibly after a
// "{machine id}").
bool entryReachable(std::string entry) {
    if (!entry.empty() && entry.front() == '{') {
        const std::size_t end = entry.find('}');
        if (end == std::string::npos) return false;
        entry.erase(0, end + 1);
    }
    if (entry.rfind("unix:", 0) == 0) return socketAccepts(entry.substr(5));
    if (!entry.empty() && entry.front() == '/') return socketAccepts(entry);
    return !entry.empty();
}

} // namespace

bool pulseServerReachable() {
    if (const char* servers = std::getenv("PULSE_SERVER"); servers != nullptr && *servers != '\0') {
        std::istringstream list(servers);
        std::string entry;
        while (list >> entry)
            if (entryReachable(entry)) return true;
        return false;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string userDir =
        runtime != nullptr && *runtime != '\0' ? std::string(runtime) : "/run/user/" + std::to_string(::getuid());
    return socketAccepts(userDir + "/pulse/native") || socketAccepts("/run/pulse/native") ||
           socketAccepts("/var/run/pulse/native");
}
