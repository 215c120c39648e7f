#include "audio/WaveEngine.h"

#include "audio/WaveEngineHost.h"
#include "audio/mmErrMsg.h"
#include "control/ToneCatalogue.h"

#include <QLocale>

#include <new>

WaveEngine::WaveEngine(WaveOutDevice& device, WaveEngineHost& host) : device_(device), host_(host) {}

WaveEngine::~WaveEngine() = default;

void WaveEngine::AllocateAudio() {
    hWave_hdr1_ = std::make_unique<WaveHeader>();
    hWave_hdr2_ = std::make_unique<WaveHeader>();
    p_wave_hdr1 = hWave_hdr1_.get();
    p_wave_hdr2 = hWave_hdr2_.get();
    generator.chunk_ms = 250;
    buffer_bytes = kBufferSamples;
    hBuffer1_.reset(new (std::nothrow) TBuffer{});
    hBuffer2_.reset(new (std::nothrow) TBuffer{});
    p_buffer1 = hBuffer1_ ? hBuffer1_->data() : nullptr;
    p_buffer2 = hBuffer2_ ? hBuffer2_->data() : nullptr;
    if (!hBuffer1_ || !hBuffer2_) host_.ShowPlainMessage(QStringLiteral("Memory error for output buffers"));
    const SignalGenerator::Allocation allocation = generator.Allocate();
    if (!allocation.scratch) host_.ShowPlainMessage(QStringLiteral("Memory error for output buffers"));
    hWave_out = false;
    if (!allocation.tables) host_.ShowPlainMessage(QStringLiteral("Memory error for sine tables"));
    if (!allocation.tables_bis) host_.ShowPlainMessage(QStringLiteral("Memory error for sine tables"));
    pcm = WaveFormat{};
    sweep_running = false;
    shutoff = false;
    closed = true;
    buffers_written = buffers_played = 0;
}

void WaveEngine::ReleaseAudio() {
    shutoff = true;
    if (hWave_out) {
        // Still open (the window went without its close path): the device must let go of the buffers
        // before they are freed. Its late notifications are not waited for.
        device_.reset();
        device_.close();
        hWave_out = false;
        closed = true;
        sweep_running = false;
    }
    p_wave_hdr1 = p_wave_hdr2 = nullptr;
    p_buffer1 = p_buffer2 = nullptr;
    hWave_hdr1_.reset();
    hBuffer1_.reset();
    hWave_hdr2_.reset();
    hBuffer2_.reset();
    generator.Release();
}

QString WaveEngine::OpenErrorText(std::uint32_t result) {
    if (result == kWaveErrorBadFormat) {
        return QStringLiteral("Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, ") +
               QLocale().toString(44.1, 'g', QLocale::FloatingPointShortest) + QStringLiteral("KHz audio");
    }
    return QStringLiteral("Error on opening sound card\r") +
           QString::fromLatin1(WaveErrorText(static_cast<std::uint16_t>(result)));
}

void WaveEngine::StartTone() {
    if (sweep_running) StopTone();
    // A start asked for while a stop still waits for its close (from a handler run inside that wait)
    // is dropped: one device at a time. So is one after the window began to close, which a restart
    // meets when the close ran inside its stop wait: the window would be destroyed over a playing device.
    if (!closed || stopping() || host_.Closing()) return;
    const std::optional<ResolvedTone> tone = host_.ResolveTone();
    if (!tone) return;
    generator.f_min = tone->f_min;
    const int key = host_.SelectedDtmfKey();
    if (key != 0) {
        generator.f_min_bis = tone->f_min_bis;
        host_.RecordKey(key);
    }
    generator.ResetPhases();
    shutoff = false;
    const std::uint32_t result = device_.open(pcm, this);
    if (result == kWaveOk) {
        hWave_out = true;
        sweep_running = true;
        host_.PlaybackOpening();
        closed = false;
        close_requested_ = false;
        return;
    }
    sweep_running = false;
    hWave_out = false;
    host_.ShowWarning(OpenErrorText(result));
}

void WaveEngine::StopTone() {
    if (!sweep_running) return;
    shutoff = true;
    closed = false;
    device_.reset();
    sweep_running = false;
    ++stop_depth_;
    while (!closed) host_.WaitForEvents();
    --stop_depth_;
}

void WaveEngine::MMWomOpen() {
    if (!hWave_out) return;
    if (shutoff) {
        // Stopped before the device reported open: nothing was queued, so no completion will come to
        // request the close; request it here so the engine still reaches Idle.
        RequestClose();
        return;
    }
    host_.PlaybackOpened();
    *p_wave_hdr1 = WaveHeader{};
    p_wave_hdr1->data = p_buffer1;
    p_wave_hdr1->loops = 1;
    *p_wave_hdr2 = *p_wave_hdr1;
    p_wave_hdr2->data = p_buffer2;
    const std::uint32_t length = generator.PrepareOutput(host_.SelectedDtmfKey());
    p_wave_hdr1->buffer_length = length;
    p_wave_hdr2->buffer_length = length;
    buffers_played = 0;
    buffers_written = 0;
    device_.prepare(p_wave_hdr1);
    FillAndWrite(p_wave_hdr1);
    device_.prepare(p_wave_hdr2);
    FillAndWrite(p_wave_hdr2);
}

void WaveEngine::FillAndWrite(WaveHeader* header) {
    if (shutoff || !header->data) return;
    generator.RenderChunk(header->data, header->buffer_length);
    device_.write(header);
    ++buffers_written;
}

void WaveEngine::MMWomDone(WaveHeader* header) {
    if (header != p_wave_hdr1 && header != p_wave_hdr2) return;
    ++buffers_played;
    if (!shutoff) {
        FillAndWrite(header);
    } else if (!close_requested_) {
        RequestClose();
    }
}

void WaveEngine::RequestClose() {
    if (close_requested_ || !hWave_out) return;
    close_requested_ = true;
    device_.reset();
    device_.unprepare(p_wave_hdr1);
    device_.unprepare(p_wave_hdr2);
    device_.close();
}

void WaveEngine::MMWomClose() {
    if (!hWave_out) return;
    host_.PlaybackClosed();
    hWave_out = false;
    closed = true;
}

void WaveEngine::MMWomError(std::uint32_t code) {
    if (!hWave_out || close_requested_) return;
    // The device is gone: stop as a stop request would, close it, and say why once.
    shutoff = true;
    sweep_running = false;
    RequestClose();
    host_.ShowWarning(QStringLiteral("Error on playing sound card\r") +
                      QString::fromLatin1(WaveErrorText(static_cast<std::uint16_t>(code))));
}
