#pragma once
// A window driven by hand on the scripted stream and fake timers (see SessionDriving.h).
#include "tests/support/SessionDriving.h"
#include "tests/support/WindowFixture.h"
#include "app/MainWindow.h"
#include "audio/engine/Playback.h"
#include "tones/LevelToAmplitude.h"

#include <algorithm>
#include <memory>
#include <vector>

// A window as the user first sees it (CTCSS buttons shown), with its fakes. The level check that
// creation arms has run already, so only a test's own level changes arm it again.
struct WindowUnderTest {
    std::unique_ptr<FakeServices> fakes = std::make_unique<FakeServices>();
    std::unique_ptr<MainWindow> form;

    WindowUnderTest() : form(std::make_unique<MainWindow>(fakes->services())) {
        form->hidePresets();
        settle();
        form->session().applyLevels();
    }
    ~WindowUnderTest() {
        form.reset(); // before the fakes, which it uses
    }
};

// Lets sound go by in 10 ms blocks until `done()` holds; false when it still does not after `limitMs`.
template <typename Done> bool playUntil(SessionFakes& fakes, Done done, int limitMs = 10000) {
    for (int ms = 0; !done(); ms += 10) {
        if (ms >= limitMs) return false;
        play(fakes, 10);
    }
    return true;
}

// The frame after the last one of `sound` that is not silent; 0 when all are.
inline std::int64_t soundEndFrame(const std::vector<AudioSample>& sound) {
    for (std::size_t frame = sound.size() / kChannels; frame > 0; --frame)
        if (sound[(frame - 1) * kChannels] != 0 || sound[(frame - 1) * kChannels + 1] != 0)
            return static_cast<std::int64_t>(frame);
    return 0;
}

// `frames` frames of a single tone of `frequency` Hz as a playback of its own renders them from its first
// sample: both channels at the level a new window has, the clock corrected by `perMille`.
inline std::vector<AudioSample> toneAlone(double frequency, std::int64_t frames, int perMille = 0) {
    PlaybackLevels levels;
    levels.leftAmplitude = levels.rightAmplitude = static_cast<double>(levelToAmplitude(ToneSession::kDefaultLevel));
    levels.correctionFactor = 1.0L + static_cast<long double>(perMille) / 1000.0L;
    Playback playback(1, levels);
    PlaybackStep step;
    step.frequency = frequency;
    playback.steps.push_back(step);
    std::vector<AudioSample> out(static_cast<std::size_t>(frames) * kChannels);
    for (std::int64_t at = 0; at < frames; at += 4096) {
        const int part = static_cast<int>(std::min<std::int64_t>(4096, frames - at));
        playback.renderStep(0, at, kUntilStopped, out.data() + at * kChannels, part, false);
    }
    return out;
}
