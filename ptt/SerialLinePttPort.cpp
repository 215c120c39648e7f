/*
 * Pulls RTS or DTR of a serial device low to key and raises it to unkey. The other calls work on
 * the descriptor that open() keeps in fd_. While that is -1, key, unkey and readState return false
 * and leave error_ unchanged.
 */
#include "ptt/SerialLinePttPort.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

SerialLinePttPort::SerialLinePttPort(QString device, Line line) : device_(std::move(device)), line_(line) {}

SerialLinePttPort::~SerialLinePttPort() { close(); }

bool SerialLinePttPort::fail(const char* what) {
    error_ = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), device_, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool SerialLinePttPort::setLine(bool high) {
    int bits = line_ == Line::Rts ? TIOCM_RTS : TIOCM_DTR;
    // TIOCMBIS and TIOCMBIC touch only the given bit, so the other modem line keeps its state.
    if (::ioctl(fd_, high ? TIOCMBIS : TIOCMBIC, &bits) != 0) return fail(high ? "raise line of" : "drop line of");
    return true;
}

bool SerialLinePttPort::open() {
    if (fd_ >= 0) return true;
    // O_NONBLOCK keeps the open from waiting for carrier detect.
    fd_ = ::open(QFile::encodeName(device_).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return fail("open");
    // The driver drops the lines when the port closes, which would key this interface: keep them.
    termios settings {};
    if (::tcgetattr(fd_, &settings) == 0) {
        settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        ::tcsetattr(fd_, TCSANOW, &settings);
    }
    // Keyed by the line low: the driver raised it on open, which is "not keyed"; say so explicitly.
    if (!unkey()) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool SerialLinePttPort::key() { return fd_ >= 0 && setLine(false); }

bool SerialLinePttPort::unkey() { return fd_ >= 0 && setLine(true); }

bool SerialLinePttPort::readState(bool& keyed) {
    int bits = 0;
    if (fd_ < 0) return false;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) return fail("read lines of");
    // With Rts chosen, bits holding only TIOCM_DTR give keyed = true.
    keyed = (bits & (line_ == Line::Rts ? TIOCM_RTS : TIOCM_DTR)) == 0;
    return true;
}

void SerialLinePttPort::close() {
    if (fd_ < 0) return;
    // The line is raised while the descriptor is still valid; a failure here does not stop the
    // close.
    unkey();
    ::close(fd_);
    fd_ = -1;
}
