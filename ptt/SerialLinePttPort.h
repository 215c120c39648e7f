#pragma once
// A serial interface keyed by RTS or DTR going low. Hamlib keys only by a line going high, so this one
// line is driven here with the modem-control ioctls.
#include "ptt/PttPort.h"

class SerialLinePttPort final : public PttPort {
public:
    enum class Line { Rts, Dtr };
    SerialLinePttPort(QString device, Line line);
    ~SerialLinePttPort() override;
    SerialLinePttPort(const SerialLinePttPort&) = delete;
    SerialLinePttPort& operator=(const SerialLinePttPort&) = delete;

    bool open() override;
    bool key() override;
    bool unkey() override;
    bool readState(bool& keyed) override;
    void close() override;
    QString errorText() const override { return error_; }

private:
    bool setLine(bool high);
    bool fail(const char* what);

    QString device_;
    Line line_;
    int fd_ = -1;
    QString error_;
};
