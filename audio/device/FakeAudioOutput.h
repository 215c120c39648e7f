#pragma once
// A scripted sound device for tests. It behaves as a real device does towards the engine (reset
// returns every queued header with Done; close is followed by Close; notifications come through the
// event loop), while the test decides when the device reports open and when a chunk has "played".
#include "audio/device/AudioOutputDevice.h"

#include <QObject>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class FakeAudioOutput : public AudioOutputDevice {
public:
    using AudioOutputDevice::open;
    using AudioOutputDevice::reset;
    std::uint32_t open(const PcmFormat& format, AudioOutputClient* client, EdgeNs startAt) override;
    void prepare(ChunkHeader* header) override;
    void write(ChunkHeader* header) override;
    void reset(EdgeNs stopAt) override;
    void unprepare(ChunkHeader* header) override;
    void close() override;

    SoundDelay soundDelay() const override { return {soundDelayLeast, soundDelayMost}; }

    // Test controls.
    void deliverOpen();          // posts Open (when autoOpen is off)
    bool completeOne();          // the oldest queued header has played: posts its Done
    void loseDevice(std::uint32_t code); // the device vanished: posts an error
    // Each runs once, just before or just after the next Close reaches the engine (a stop waits for
    // that Close, and is still waiting right after it), and is cleared before it runs.
    std::function<void()> beforeClose;
    std::function<void()> afterClose;

    std::uint32_t openResult = kDeviceOk;
    EdgeNs soundDelayLeast = 0;
    EdgeNs soundDelayMost = 0;
    bool autoOpen = true;     // post Open as soon as open() succeeds
    bool recordSamples = false;
    std::vector<std::string> calls;
    // Where each successful open placed its start and the first reset after it its end, in order
    // (kEdgeNow: at the call).
    std::vector<EdgeNs> starts;
    std::vector<EdgeNs> stops;
    std::deque<ChunkHeader*> queued;
    std::vector<std::vector<AudioSample>> written; // copies of written chunks, if recordSamples
    bool isOpen = false;
    int opens = 0;
    int openNow = 0;
    int mostOpenAtOnce = 0;
    PcmFormat lastFormat;

private:
    template <typename F> void post(F f);
    QObject context_;
    AudioOutputClient* client_ = nullptr;
    bool stopPending_ = false; // the playback's end is not recorded yet
};
