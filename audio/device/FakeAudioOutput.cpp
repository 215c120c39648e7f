/*
 * Plays nothing: calls are logged, and notifications are posted to the event loop, so the client
 * is never called from inside its own call. Written headers wait in one queue, which completeOne
 * and reset empty from the front. Posts keep their order, so a reset followed by close delivers
 * the Dones before Close.
 */
#include "audio/device/FakeAudioOutput.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

template <typename F> void FakeAudioOutput::post(F f) {
    QMetaObject::invokeMethod(&context_, std::move(f), Qt::QueuedConnection);
}

std::uint32_t FakeAudioOutput::open(const PcmFormat& format, AudioOutputClient* client, EdgeNs startAt) {
    calls.push_back("open");
    lastFormat = format;
    // A refused open is logged with its format, but leaves the client and the counters as they
    // were and posts nothing.
    if (openResult != kDeviceOk) return openResult;
    starts.push_back(startAt);
    stopPending_ = true;
    client_ = client;
    ++opens;
    isOpen = true;
    mostOpenAtOnce = std::max(mostOpenAtOnce, ++openNow);
    if (autoOpen) deliverOpen();
    return kDeviceOk;
}

void FakeAudioOutput::deliverOpen() {
    AudioOutputClient* c = client_;
    post([c] { c->deviceOpened(); });
}

void FakeAudioOutput::prepare(ChunkHeader*) { calls.push_back("prepare"); }

void FakeAudioOutput::write(ChunkHeader* header) {
    calls.push_back("write");
    queued.push_back(header);
    if (recordSamples) written.emplace_back(header->data, header->data + header->bufferLength / sizeof(AudioSample));
}

bool FakeAudioOutput::completeOne() {
    if (queued.empty()) return false;
    ChunkHeader* h = queued.front();
    queued.pop_front();
    AudioOutputClient* c = client_;
    post([c, h] { c->chunkPlayed(h); });
    return true;
}

void FakeAudioOutput::reset(EdgeNs stopAt) {
    calls.push_back("reset");
    // Later resets of the same playback record no end: open, reset(5), reset(9) adds only 5 to
    // stops.
    if (std::exchange(stopPending_, false)) stops.push_back(stopAt);
    while (completeOne()) {
    }
}

void FakeAudioOutput::unprepare(ChunkHeader*) { calls.push_back("unprepare"); }

void FakeAudioOutput::close() {
    calls.push_back("close");
    isOpen = false;
    --openNow;
    AudioOutputClient* c = client_;
    post([this, c] {
        if (beforeClose) std::exchange(beforeClose, nullptr)();
        c->deviceClosed();
        if (afterClose) std::exchange(afterClose, nullptr)();
    });
}

void FakeAudioOutput::loseDevice(std::uint32_t code) {
    // The client is copied now, so a later open with another client does not redirect this post.
    AudioOutputClient* c = client_;
    post([c, code] { c->deviceLost(code); });
}
