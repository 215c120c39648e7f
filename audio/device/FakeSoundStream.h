#pragma once
// A scripted output stream for tests: the test says when it is ready or fails, and pulls the frames the
// sound thread would pull, on its own thread, with the clock it gives. Answers reach the listener through
// the event loop, as a real stream's do.
#include "audio/device/SoundStream.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class FakeSoundStream final : public SoundStream {
public:
    // `clock` gives "now" for the moments the engine reports (the steady clock when empty).
    explicit FakeSoundStream(SoundEngine& engine, std::function<EdgeNs()> clock = {});

    void open() override;
    bool ready() const override { return ready_; }
    void wake() override { ++wakes; }
    void setOutputName(const std::string& name) override { outputName_ = name; }
    std::string outputName() const override { return outputName_; }
    std::int64_t latencyNs() const override { return latency; }

    // ---- Test controls ----------------------------------------------------------------------------------
    bool autoReady = true;                 // open() answers ready by itself (through the event loop)
    std::optional<StreamError> openError;  // open() answers this failure instead
    std::int64_t latency = 0;              // ns from rendering to sound
    void becomeReady();                    // answers an open() that waits (autoReady off)
    void fail(StreamError error);          // answers it with a failure, or loses a ready stream
    // Renders `frames` frames as the sound thread would, the first sounding at clock() + latency.
    std::vector<AudioSample> pull(int frames);
    int opens = 0;                         // calls of open() that were not ready already
    int wakes = 0;

private:
    QObject context_;
    std::function<EdgeNs()> clock_;
    std::string outputName_;
    bool ready_ = false;
    bool opening_ = false;
};
