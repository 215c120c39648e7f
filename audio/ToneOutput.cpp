#include "audio/ToneOutput.h"

#include "audio/ToneOutputHost.h"
#include "audio/DeviceErrorText.h"
#include "tones/ToneCatalogue.h"

#include <QLocale>

#include <new>

ToneOutput::ToneOutput(AudioOutputDevice& device, ToneOutputHost& host) : device_(device), host_(host) {}

ToneOutput::~ToneOutput() = default;

void ToneOutput::allocateAudio() {
    firstHeaderStore_ = std::make_unique<ChunkHeader>();
    secondHeaderStore_ = std::make_unique<ChunkHeader>();
    firstHeader = firstHeaderStore_.get();
    secondHeader = secondHeaderStore_.get();
    generator.chunkMs = 250;
    bufferBytes = kBufferSamples;
    firstBufferStore_.reset(new (std::nothrow) ChunkBuffer{});
    secondBufferStore_.reset(new (std::nothrow) ChunkBuffer{});
    firstBuffer = firstBufferStore_ ? firstBufferStore_->data() : nullptr;
    secondBuffer = secondBufferStore_ ? secondBufferStore_->data() : nullptr;
    if (!firstBufferStore_ || !secondBufferStore_) host_.showPlainMessage(QStringLiteral("Memory error for output buffers"));
    const SignalGenerator::Allocation allocation = generator.allocate();
    if (!allocation.scratch) host_.showPlainMessage(QStringLiteral("Memory error for output buffers"));
    deviceOpen = false;
    if (!allocation.tables) host_.showPlainMessage(QStringLiteral("Memory error for sine tables"));
    if (!allocation.secondTables) host_.showPlainMessage(QStringLiteral("Memory error for sine tables"));
    format = PcmFormat{};
    playing = false;
    stopRequested = false;
    deviceIdle = true;
    chunksWritten = chunksPlayed = 0;
}

void ToneOutput::releaseAudio() {
    stopRequested = true;
    if (deviceOpen) {
        // Still open (the window went without its close path): the device must let go of the buffers
        // before they are freed. Its late notifications are not waited for.
        device_.reset();
        device_.close();
        deviceOpen = false;
        deviceIdle = true;
        playing = false;
    }
    firstHeader = secondHeader = nullptr;
    firstBuffer = secondBuffer = nullptr;
    firstHeaderStore_.reset();
    firstBufferStore_.reset();
    secondHeaderStore_.reset();
    secondBufferStore_.reset();
    generator.release();
}

QString ToneOutput::openErrorText(std::uint32_t result) {
    if (result == kDeviceErrorBadFormat) {
        return QStringLiteral("Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, ") +
               QLocale().toString(44.1, 'g', QLocale::FloatingPointShortest) + QStringLiteral("KHz audio");
    }
    return QStringLiteral("Error on opening sound card\r") +
           QString::fromLatin1(deviceErrorText(static_cast<std::uint16_t>(result)));
}

void ToneOutput::startTone(EdgeNs startAt) {
    if (playing) stopTone();
    // A start asked for while a stop still waits for its close (from a handler run inside that wait)
    // is dropped: one device at a time. So is one after the window began to close, which a restart
    // meets when the close ran inside its stop wait: the window would be destroyed over a playing device.
    if (!deviceIdle || stopping() || host_.closing()) return;
    const std::optional<ResolvedTone> tone = host_.resolveTone();
    if (!tone) return;
    generator.frequency = tone->frequency;
    generator.callTones = SignalGenerator::callOf(tone->callTones);
    generator.dcsCodeword = tone->dcsCodeword;
    const int key = host_.selectedDtmfKey();
    if (key != 0) {
        generator.secondFrequency = tone->secondFrequency;
        host_.recordKey(key);
    }
    generator.resetPhases();
    stopRequested = false;
    const std::uint32_t result = device_.open(format, this, startAt);
    if (result == kDeviceOk) {
        deviceOpen = true;
        playing = true;
        host_.playbackOpening();
        deviceIdle = false;
        closeRequested_ = false;
        return;
    }
    playing = false;
    deviceOpen = false;
    host_.showWarning(openErrorText(result));
}

void ToneOutput::stopTone(EdgeNs stopAt) {
    if (!playing) return;
    stopRequested = true;
    deviceIdle = false;
    device_.reset(stopAt);
    playing = false;
    ++stopDepth_;
    while (!deviceIdle) host_.waitForEvents();
    --stopDepth_;
}

void ToneOutput::deviceOpened() {
    if (!deviceOpen) return;
    if (stopRequested) {
        // Stopped before the device reported open: nothing was queued, so no completion will come to
        // request the close; request it here so the engine still reaches Idle.
        requestClose();
        return;
    }
    host_.playbackOpened();
    *firstHeader = ChunkHeader{};
    firstHeader->data = firstBuffer;
    firstHeader->loops = 1;
    *secondHeader = *firstHeader;
    secondHeader->data = secondBuffer;
    const std::uint32_t length = generator.prepareOutput(host_.selectedDtmfKey());
    firstHeader->bufferLength = length;
    secondHeader->bufferLength = length;
    chunksPlayed = 0;
    chunksWritten = 0;
    device_.prepare(firstHeader);
    fillAndQueue(firstHeader);
    device_.prepare(secondHeader);
    fillAndQueue(secondHeader);
}

void ToneOutput::fillAndQueue(ChunkHeader* header) {
    if (stopRequested || !header->data) return;
    generator.renderChunk(header->data, header->bufferLength);
    renderedSignal_.take(header->data, header->bufferLength);
    device_.write(header);
    ++chunksWritten;
}

void ToneOutput::chunkPlayed(ChunkHeader* header) {
    if (header != firstHeader && header != secondHeader) return;
    ++chunksPlayed;
    if (!stopRequested) {
        fillAndQueue(header);
    } else if (!closeRequested_) {
        requestClose();
    }
}

void ToneOutput::requestClose() {
    if (closeRequested_ || !deviceOpen) return;
    closeRequested_ = true;
    device_.reset();
    device_.unprepare(firstHeader);
    device_.unprepare(secondHeader);
    device_.close();
}

void ToneOutput::deviceClosed() {
    if (!deviceOpen) return;
    host_.playbackClosed();
    deviceOpen = false;
    deviceIdle = true;
}

void ToneOutput::deviceLost(std::uint32_t code) {
    if (!deviceOpen || closeRequested_) return;
    // The device is gone: stop as a stop request would, close it, and say why once.
    stopRequested = true;
    playing = false;
    requestClose();
    host_.showWarning(QStringLiteral("Error on playing sound card\r") +
                      QString::fromLatin1(deviceErrorText(static_cast<std::uint16_t>(code))));
}
