#pragma once
// A private PulseAudio server for one test, run as a child of the test so that it can be stopped and
// resumed (a hung server) or started without any sink. PULSE_SERVER points to it while the object lives,
// and PULSE_COOKIE into its folder, where the server and its clients (this process and the programs it
// starts) keep everything they write.
#include "DeviceTestSupport.h"

#include <memory>
#include <string>

class PulseTestServer {
public:
    PulseTestServer() = default;
    ~PulseTestServer(); // resumes it if stopped, kills it and removes its folder
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    // With `nullSink`, its one sink is pelmora_null, the default; without, it has no sink at all.
    bool start(bool nullSink = true);
    // Another null sink; its monitor is "<name>.monitor".
    bool addNullSink(const std::string& name, const std::string& description);
    void hang();   // SIGSTOP: the server keeps its socket but answers nothing
    void resume(); // SIGCONT
    void kill();   // SIGKILL: gone as in a crash

private:
    long pid_ = 0;
    std::string dir_;
    std::unique_ptr<ScopedEnv> address_, cookie_;
};
