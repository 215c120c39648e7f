/*
 * Stands in for a wave device by logging calls and queueing headers, while the client's
 * notifications go through the event loop in posting order. A stop loop that serves events
 * therefore sees the Dones of a reset before the Close posted after it.
 */
#include "audio/device/FakeWaveOut.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

template <typename F> void FakeWaveOut::Post(F f) {
    QMetaObject::invokeMethod(&context_, std::move(f), Qt::QueuedConnection);
}

std::uint32_t FakeWaveOut::open(const WaveFormat& format, WaveOutClient* client) {
    calls.push_back("open");
    last_format = format;
    if (open_result != kWaveOk) return open_result;
    client_ = client;
    ++opens;
    is_open = true;
    // Counted before the comparison: a second open without a close between them gives 2, with one
    // it stays 1.
    most_open_at_once = std::max(most_open_at_once, ++open_now);
    if (auto_open) DeliverOpen();
    return kWaveOk;
}

void FakeWaveOut::DeliverOpen() {
    WaveOutClient* c = client_;
    Post([c] { c->MMWomOpen(); });
}

void FakeWaveOut::prepare(WaveHeader*) { calls.push_back("prepare"); }

void FakeWaveOut::write(WaveHeader* header) {
    calls.push_back("write");
    queued.push_back(header);
    if (record_samples) written.emplace_back(header->data, header->data + header->buffer_length / sizeof(audio_sample));
}

bool FakeWaveOut::CompleteOne() {
    if (queued.empty()) return false;
    WaveHeader* h = queued.front();
    queued.pop_front();
    WaveOutClient* c = client_;
    Post([c, h] { c->MMWomDone(h); });
    return true;
}

void FakeWaveOut::reset() {
    calls.push_back("reset");
    // Done is only posted, so the client cannot queue headers again during this loop: three queued
    // headers give three posts.
    while (CompleteOne()) {
    }
}

void FakeWaveOut::unprepare(WaveHeader*) { calls.push_back("unprepare"); }

void FakeWaveOut::close() {
    calls.push_back("close");
    is_open = false;
    --open_now;
    WaveOutClient* c = client_;
    Post([this, c] {
        // The hook is emptied before it runs, so it may install another for the next close.
        if (before_close) std::exchange(before_close, nullptr)();
        c->MMWomClose();
        if (after_close) std::exchange(after_close, nullptr)();
    });
}

void FakeWaveOut::LoseDevice(std::uint32_t code) {
    WaveOutClient* c = client_;
    Post([c, code] { c->MMWomError(code); });
}
