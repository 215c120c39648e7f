#include "tests/e2e/ptt/RigctldProcess.h"

#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
sockaddr_in localAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = localAddress(port);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}
} // namespace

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
    port_ = freeLocalPort();
    process_.setProgram(QStringLiteral("rigctld"));
    // The dummy rig keys only with its PTT type set to RIG.
    process_.setArguments({QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-P"), QStringLiteral("RIG"),
                           QStringLiteral("-T"), QStringLiteral("127.0.0.1"), QStringLiteral("-t"),
                           QString::number(port_)});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(5000)) return;
    for (int i = 0; i < 100; ++i) {
        if (accepts(port_)) return;
        QThread::msleep(50);
    }
    port_ = 0;
}

RigctldProcess::~RigctldProcess() { kill(); }

void RigctldProcess::kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

namespace {
std::optional<QString> rigctl(int port, const QStringList& command) {
    QProcess rigctl;
    rigctl.start(QStringLiteral("rigctl"),
                 QStringList{QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"),
                             QStringLiteral("127.0.0.1:%1").arg(port)} +
                     command);
    if (!rigctl.waitForFinished(10000) || rigctl.exitCode() != 0) return std::nullopt;
    return QString::fromLocal8Bit(rigctl.readAllStandardOutput()).trimmed();
}
} // namespace

std::optional<bool> RigctldProcess::keyed() const {
    const auto answer = rigctl(port_, {QStringLiteral("t")});
    if (!answer || (*answer != u"0" && *answer != u"1")) return std::nullopt;
    return *answer == u"1";
}

bool RigctldProcess::setKeyed(bool on) const {
    return rigctl(port_, {QStringLiteral("T"), on ? QStringLiteral("1") : QStringLiteral("0")}).has_value();
}
