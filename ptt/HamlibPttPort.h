#pragma once
// Keying through Hamlib: a rigctld, a radio's CAT command, a serial line raised to key, a CM108 GPIO
// or a GPIO line. Hamlib owns the port; for RTS, DTR, CM108 and GPIO it drives the line itself, with
// the dummy rig standing in for a radio.
#include "ptt/PttMethod.h"
#include "ptt/PttPort.h"

struct s_rig;

class HamlibPttPort final : public PttPort {
public:
    explicit HamlibPttPort(PttMethod method);
    ~HamlibPttPort() override;
    HamlibPttPort(const HamlibPttPort&) = delete;
    HamlibPttPort& operator=(const HamlibPttPort&) = delete;

    bool open() override;
    bool key() override;
    bool unkey() override;
    bool readState(bool& keyed) override;
    void close() override;
    QString errorText() const override { return error_; }

private:
    bool configure();
    bool setConf(const char* name, const QString& value);
    bool check(int result, const char* what);

    PttMethod method_;
    s_rig* rig_ = nullptr;
    bool open_ = false;
    QString error_;
};
