#pragma once
// A scripted sound device for tests. It behaves as a real device does towards the engine (reset
// returns every queued header with Done; close is followed by Close; notifications come through the
// event loop), while the test decides when the device reports open and when a chunk has "played".
#include "audio/device/WaveOutDevice.h"

#include <QObject>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class FakeWaveOut : public WaveOutDevice {
public:
    std::uint32_t open(const WaveFormat& format, WaveOutClient* client) override;
    void prepare(WaveHeader* header) override;
    void write(WaveHeader* header) override;
    void reset() override;
    void unprepare(WaveHeader* header) override;
    void close() override;

    // Test controls.
    void DeliverOpen();          // posts Open (when auto_open is off)
    bool CompleteOne();          // the oldest queued header has played: posts its Done
    void LoseDevice(std::uint32_t code); // the device vanished: posts an error
    // Each runs once, just before or just after the next Close reaches the engine (a stop waits for
    // that Close, and is still waiting right after it), and is cleared before it runs.
    std::function<void()> before_close;
    std::function<void()> after_close;

    std::uint32_t open_result = kWaveOk;
    bool auto_open = true;     // post Open as soon as open() succeeds
    bool record_samples = false;
    std::vector<std::string> calls;
    std::deque<WaveHeader*> queued;
    std::vector<std::vector<audio_sample>> written; // copies of written chunks, if record_samples
    bool is_open = false;
    int opens = 0;
    int open_now = 0;
    int most_open_at_once = 0;
    WaveFormat last_format;

private:
    template <typename F> void Post(F f);
    QObject context_;
    WaveOutClient* client_ = nullptr;
};
