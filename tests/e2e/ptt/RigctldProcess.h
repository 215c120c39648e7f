#pragma once
// A rigctld of its own on a free local port, with Hamlib's dummy rig keyed by its PTT command, and the
// rig's key read and set from outside over a connection of the test's own, in rigctld's text protocol.
// Started with fork and exec rather than QProcess, whose way of starting a child ThreadSanitizer cannot
// follow (it loses track of the locks taken afterwards).
#include <QString>

#include <optional>

#include <sys/types.h>

class RigctldProcess {
  public:
    RigctldProcess(); // starts it and waits until it accepts connections
    ~RigctldProcess();
    RigctldProcess(const RigctldProcess&) = delete;
    RigctldProcess& operator=(const RigctldProcess&) = delete;
    bool running() const;
    int port() const { return port_; }
    QString method() const { return QStringLiteral("rigctld:127.0.0.1:%1").arg(port_); }
    // The dummy rig's key as rigctld reports it; nullopt when it does not answer.
    std::optional<bool> keyed() const;
    bool setKeyed(bool on) const;
    void kill();

  private:
    bool alive() const;

    pid_t pid_ = -1; // -1 once it has ended and been waited for
    int port_ = 0;
};

// A local TCP port nothing listens on now.
int freeLocalPort();
