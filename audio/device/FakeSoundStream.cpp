/*
 * Moves between idle, opening and ready on command. open() marks the stream as opening and posts
 * the scripted answer, if there is one; becomeReady and fail settle the state before they call the
 * listener. pull renders at once in the caller's thread, whatever the state.
 */
#include "audio/device/FakeSoundStream.h"

#include <QMetaObject>

#include <chrono>

FakeSoundStream::FakeSoundStream(SoundEngine& engine, std::function<EdgeNs()> clock)
    : SoundStream(engine), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

void FakeSoundStream::open() {
    if (ready_ || opening_) return;
    ++opens;
    opening_ = true;
    if (openError) {
        const StreamError error = *openError;
        QMetaObject::invokeMethod(&context_, [this, error] { fail(error); }, Qt::QueuedConnection);
    } else if (autoReady) {
        QMetaObject::invokeMethod(&context_, [this] { becomeReady(); }, Qt::QueuedConnection);
    }
}

void FakeSoundStream::becomeReady() {
    // Drops an answer that arrives after fail() has already ended the opening.
    if (!opening_) return;
    opening_ = false;
    ready_ = true;
    if (listener_) listener_->streamReady();
}

void FakeSoundStream::fail(StreamError error) {
    if (!opening_ && !ready_) return;
    const bool wasReady = ready_;
    opening_ = false;
    ready_ = false;
    // A stream that was ready reports Lost whatever error was passed; only an opening one passes
    // the error on.
    if (listener_) listener_->streamFailed(wasReady ? StreamError::Lost : error, QString());
}

std::vector<AudioSample> FakeSoundStream::pull(int frames) {
    std::vector<AudioSample> out(static_cast<std::size_t>(frames) * kChannels);
    // With the clock at 1000 and a latency of 200, the first frame is rendered for 1200.
    engine_.render(out.data(), frames, clock_() + latency);
    return out;
}
