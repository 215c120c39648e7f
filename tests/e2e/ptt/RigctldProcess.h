#pragma once
// A rigctld of its own on a free local port, with Hamlib's dummy rig keyed by its PTT command, and the
// rig's key read from outside with rigctl.
#include <QProcess>
#include <QString>

#include <optional>

class RigctldProcess {
  public:
    RigctldProcess(); // starts it and waits until it accepts connections
    ~RigctldProcess();
    bool running() const { return process_.state() == QProcess::Running && port_ > 0; }
    int port() const { return port_; }
    QString method() const { return QStringLiteral("rigctld:127.0.0.1:%1").arg(port_); }
    // The dummy rig's key as rigctld reports it; nullopt when it does not answer.
    std::optional<bool> keyed() const;
    bool setKeyed(bool on) const;
    void kill();

  private:
    QProcess process_;
    int port_ = 0;
};

// A local TCP port nothing listens on now.
int freeLocalPort();
