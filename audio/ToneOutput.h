#pragma once
// The double-buffered output engine: two 250 ms chunks queued on the sound device, each returned chunk
// rendered anew and queued again; a stop resets and closes the device and waits, serving events, for
// its close. Everything runs on the UI thread; the device reports through AudioOutputClient.
#include "audio/RenderedSignalTap.h"
#include "audio/SignalGenerator.h"
#include "audio/device/AudioOutputDevice.h"

#include <QString>

#include <cstdint>
#include <memory>

class ToneOutputHost;

class ToneOutput : public AudioOutputClient {
public:
    ToneOutput(AudioOutputDevice& device, ToneOutputHost& host);
    ~ToneOutput() override;
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;

    void allocateAudio();
    void releaseAudio();
    // A playback of the host's tone whose first sample belongs at `startAt` (kEdgeNow: at once).
    void startTone(EdgeNs startAt = kEdgeNow);
    // Ends the playback at `stopAt` and waits, serving events, until the device has closed.
    void stopTone(EdgeNs stopAt = kEdgeNow);

    void deviceOpened() override;
    void chunkPlayed(ChunkHeader* header) override;
    void deviceClosed() override;
    void deviceLost(std::uint32_t code) override;

    // The text shown when the device cannot be opened with `result`.
    static QString openErrorText(std::uint32_t result);

    SignalGenerator generator;
    ChunkHeader* firstHeader = nullptr;
    ChunkHeader* secondHeader = nullptr;
    AudioSample* firstBuffer = nullptr;
    AudioSample* secondBuffer = nullptr;
    std::int32_t bufferBytes = 0;
    std::int32_t chunksWritten = 0;
    std::int32_t chunksPlayed = 0;
    bool deviceOpen = false; // a device is open
    PcmFormat format;
    bool playing = false;
    bool stopRequested = false;
    bool deviceIdle = true;

    // True while stopTone waits for the close; a start requested meanwhile is dropped.
    bool stopping() const { return stopDepth_ > 0; }

    // A copy of the last chunk rendered, for the live view.
    const RenderedSignalTap& renderedSignal() const { return renderedSignal_; }

private:
    void fillAndQueue(ChunkHeader* header);
    void requestClose();

    AudioOutputDevice& device_;
    ToneOutputHost& host_;
    std::unique_ptr<ChunkHeader> firstHeaderStore_, secondHeaderStore_;
    std::unique_ptr<ChunkBuffer> firstBufferStore_, secondBufferStore_;
    bool closeRequested_ = false; // once per playback
    int stopDepth_ = 0;
    RenderedSignalTap renderedSignal_;
};
