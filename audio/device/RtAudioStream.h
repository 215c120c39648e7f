#pragma once
// The output stream where no sound server runs: an RtAudio stream straight on ALSA (or on JACK when ALSA has
// no output), pulling every block from the SoundEngine.
//
// Everything RtAudio does that may take a while (listing and opening the device, closing it) runs on a
// control thread of the stream's own, so the window's thread never waits for the sound card; its results
// wait in a queue and an eventfd wakes the window's thread to take them. Once the engine has been idle for
// idleCloseMs the device is closed (another program may then use the card) and opened again, silently, by the
// next wake() or open(): the stream stays ready() throughout, and a failure to open it again is told like any
// other. A device whose sound thread stops coming for 3 s (a hung card) is given up and told as Lost, so that
// no tone, and no transmitter's key, stays on the air.
//
// Create, use and destroy it on the window's thread (it needs that thread's Qt event loop). The destructor
// waits a bounded time for the device to close; a sound system that hangs longer is left to finish alone,
// and the engine is not touched again from the moment the destructor begins.
#include "audio/device/SoundStream.h"

#include <future>
#include <memory>
#include <string>
#include <thread>

class QSocketNotifier;

struct RtAudioStreamConfig {
    std::string outputName;      // empty: the default output (names as StreamOutputs lists them)
    unsigned bufferFrames = 256; // frames per block; ALSA may settle for a near size
    unsigned idleCloseMs = 3000; // the device is closed once the engine has been idle this long
};

class RtAudioStream final : public SoundStream {
public:
    explicit RtAudioStream(SoundEngine& engine, RtAudioStreamConfig config = {});
    ~RtAudioStream() override;

    void open() override;
    bool ready() const override { return state_ == State::Ready; }
    void wake() override;
    void setOutputName(const std::string& name) override;
    std::string outputName() const override { return outputName_; }
    // What the device holds ahead of the frame being rendered; 0 while it is closed.
    std::int64_t latencyNs() const override;

private:
    enum class State { Closed, Opening, Ready };
    struct Core; // shared with the control thread and the sound thread

    void deliverReports();
    void opened();
    void failed(StreamError error, const QString& detail);

    State state_ = State::Closed;
    std::string outputName_;
    std::shared_ptr<Core> core_;
    QSocketNotifier* notifier_ = nullptr; // on the eventfd the control thread wakes us by
    int delivering_ = 0;                  // depth of deliverReports (a listener may destroy the stream)
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread control_;
    std::future<void> controlDone_;
};
