#pragma once
// The double-buffered output engine: two 250 ms chunks queued on the sound device, each returned chunk
// rendered anew and queued again; a stop resets and closes the device and waits, serving events, for
// its close. Everything runs on the UI thread; the device reports through WaveOutClient.
#include "audio/SignalGenerator.h"
#include "audio/device/WaveOutDevice.h"

#include <QString>

#include <cstdint>
#include <memory>

class WaveEngineHost;

class WaveEngine : public WaveOutClient {
public:
    WaveEngine(WaveOutDevice& device, WaveEngineHost& host);
    ~WaveEngine() override;
    WaveEngine(const WaveEngine&) = delete;
    WaveEngine& operator=(const WaveEngine&) = delete;

    void AllocateAudio();
    void ReleaseAudio();
    void StartTone();
    void StopTone();

    void MMWomOpen() override;
    void MMWomDone(WaveHeader* header) override;
    void MMWomClose() override;
    void MMWomError(std::uint32_t code) override;

    // The text shown when the device cannot be opened with `result`.
    static QString OpenErrorText(std::uint32_t result);

    SignalGenerator generator;
    WaveHeader* p_wave_hdr1 = nullptr;
    WaveHeader* p_wave_hdr2 = nullptr;
    audio_sample* p_buffer1 = nullptr;
    audio_sample* p_buffer2 = nullptr;
    std::int32_t buffer_bytes = 0;
    std::int32_t buffers_written = 0;
    std::int32_t buffers_played = 0;
    bool hWave_out = false; // a device is open
    WaveFormat pcm;
    bool sweep_running = false;
    bool shutoff = false;
    bool closed = true;

    // True while StopTone waits for the close; a start requested meanwhile is dropped.
    bool stopping() const { return stop_depth_ > 0; }

private:
    void FillAndWrite(WaveHeader* header);
    void RequestClose();

    WaveOutDevice& device_;
    WaveEngineHost& host_;
    std::unique_ptr<WaveHeader> hWave_hdr1_, hWave_hdr2_;
    std::unique_ptr<TBuffer> hBuffer1_, hBuffer2_;
    bool close_requested_ = false; // once per playback
    int stop_depth_ = 0;
};
