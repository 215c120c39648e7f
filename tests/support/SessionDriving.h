#pragma once
// Driving the tone session by hand: the event loop's posted events, the sound thread's blocks pulled on the
// test's thread with the test's clock moving along, and the millisecond timers that fall due meanwhile.
#include "tests/support/SessionFakes.h"
#include "session/ToneSession.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

// Delivers what has been posted (the stream's answers, the keying line's answers, ...), generation after
// generation. Qt timers do not run here, so the one-second level check never runs behind a test's back.
inline void settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::sendPostedEvents();
}

// Fires every millisecond timer due by the test's clock, earliest first.
inline void fireDueTimers(FakeTimerService& timers) {
    for (int guard = 0; guard < 1000; ++guard) {
        const std::vector<FakeTimerService::Event>& pending = timers.pending();
        const auto due = std::min_element(pending.begin(), pending.end(),
                                          [](const auto& a, const auto& b) { return a.dueMs < b.dueMs; });
        if (due == pending.end() || due->dueMs > timers.now()) return;
        timers.fire(due->id);
        settle();
    }
}

// Lets `ms` milliseconds of sound go by: the sound thread renders them in 10 ms blocks, the test's clock
// moving with them, and after each block what the engine reported reaches the session and the timers due
// by then fire. Returns the samples rendered.
inline std::vector<AudioSample> play(SessionFakes& fakes, int ms, int blockMs = 10) {
    std::vector<AudioSample> all;
    for (int t = 0; t < ms; t += blockMs) {
        const std::vector<AudioSample> block = fakes.stream.pull(blockMs * kSampleRate / 1000);
        all.insert(all.end(), block.begin(), block.end());
        fakes.timers.setNow(fakes.timers.now() + blockMs);
        fakes.session.deliverSoundEvents();
        settle();
        fireDueTimers(fakes.timers);
    }
    return all;
}

// Frames in `samples` (interleaved stereo) that are not silent.
inline std::int64_t soundingFrames(const std::vector<AudioSample>& samples) {
    std::int64_t frames = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += kChannels)
        if (samples[i] != 0 || samples[i + 1] != 0) ++frames;
    return frames;
}

// The first argument of every signal a spy saw, in order.
template <typename T> QList<T> changes(const QSignalSpy& spy) {
    QList<T> seen;
    for (const QList<QVariant>& args : spy) seen << args.at(0).value<T>();
    return seen;
}

// A session as a new window would find it, with its fakes: its stream ready and the level check that
// creation arms already run, so only a test's own level changes arm it again.
struct SessionUnderTest {
    std::unique_ptr<SessionFakes> fakes = std::make_unique<SessionFakes>();
    ToneSession& session = fakes->session;

    SessionUnderTest() {
        settle();
        session.applyLevels();
    }
};
