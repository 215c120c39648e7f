/*
 * Carries a termination signal out of signal context through a socket pair. The signal handler
 * writes to one end; a notifier on the other end empties it and calls handler. The signals are
 * hooked last, once both ends are in place.
 */
#include "session/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    // write() may change errno under the code that was interrupted, so it is put back.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; the byte is not needed.
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}
} // namespace

void callOnTerminationSignals(QObject* context, std::function<void()> handler) {
    if (gSignalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPipe) != 0) return;
    auto* notifier =
        new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char bytes[16];
        // The non-blocking read ends the loop once the pair is empty; three bytes waiting together
        // give one handler call.
        while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        handler();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal the program was started to ignore (nohup, a background job) stays ignored.
        struct sigaction present {};
        if (::sigaction(signal, nullptr, &present) == 0 && present.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}
