// The sound engine pulled as a sound thread pulls it: the samples do not depend on the block size, steps and
// gaps last their frames exactly, and live commands take effect at the next frame rendered.
#include "audio/engine/SoundEngine.h"

#include "audio/SignalGenerator.h"
#include "tests/support/ReferenceSound.h"
#include "tones/LevelToAmplitude.h"
#include "tones/SelcallCall.h"
#include "tones/SelcallStandards.h"
#include "tones/DcsCodes.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The level counts decibels downwards, so 0 is louder than 20. Both channels get the same
// amplitude, and without rise or fall frames the edges are hard.
PlaybackLevels levelsAt(int db, int riseFrames = 0, int fallFrames = 0) {
    PlaybackLevels levels;
    levels.leftAmplitude = levels.rightAmplitude = static_cast<double>(levelToAmplitude(db));
    levels.riseFrames = riseFrames;
    levels.fallFrames = fallFrames;
    return levels;
}

// Passing kUntilStopped as the length makes the tone open-ended.
PlaybackStep toneStep(double frequency, std::int64_t frames) {
    PlaybackStep step;
    step.frequency = frequency;
    step.frames = frames;
    return step;
}

PlaybackStep silenceStep(std::int64_t frames) {
    PlaybackStep step;
    step.silence = true;
    step.frames = frames;
    return step;
}

// Writes each event as one line of text, such as "start 7/0@1010000000", so a single comparison of
// the list covers kind, playback, step, time and order.
struct Recorder : SoundEngineListener {
    void stepStarted(std::uint32_t playback, int step, EdgeNs atNs) override {
        seen.push_back("start " + std::to_string(playback) + "/" + std::to_string(step) + "@" + std::to_string(atNs));
    }
    void stepEnded(std::uint32_t playback, int step, EdgeNs atNs) override {
        seen.push_back("end " + std::to_string(playback) + "/" + std::to_string(step) + "@" + std::to_string(atNs));
    }
    void playbackEnded(std::uint32_t playback, EdgeNs atNs) override {
        seen.push_back("over " + std::to_string(playback) + "@" + std::to_string(atNs));
    }
    std::vector<std::string> seen;
};

// Pulls `total` frames in blocks of `block`, the stream's clock at one second per 44100 frames, so an event
// at frame f carries f * 1e9 / 44100 ns (plus 1 s, as the clock is never 0).
std::vector<AudioSample> pull(SoundEngine& engine, std::int64_t total, int block) {
    std::vector<AudioSample> out(static_cast<std::size_t>(total) * kChannels);
    for (std::int64_t at = 0; at < total; at += block) {
        // The last block is cut short when the total is no multiple of the block size, so a
        // command given after the call falls exactly on the frame asked for.
        const int frames = static_cast<int>(std::min<std::int64_t>(block, total - at));
        // Every call starts its clock at one second again, so times from separate calls do not
        // follow on from each other.
        engine.render(out.data() + at * kChannels, frames, 1'000'000'000 + at * 1'000'000'000 / kSampleRate);
    }
    return out;
}

struct Kind {
    const char* name;
    PlaybackStep step;
};

// One step of each sort of sound the engine renders. The lengths are not set here, so callers must
// fill in frames. Tests also pick entries by position (0 free tone, 3 DTMF, 5 DCS), so the order
// matters.
std::vector<Kind> kinds() {
    PlaybackStep dtmf = toneStep(697.0, 0);
    dtmf.secondFrequency = 1209.0;
    dtmf.dtmfKey = 1;
    PlaybackStep call;
    call.call = SignalGenerator::callOf(selcallTones(*selcallStandardNamed(QStringLiteral("ZVEI1")), QStringLiteral("12223")));
    // The step's own frequency repeats that of the first tone in the call.
    call.frequency = call.call.front().frequency;
    PlaybackStep dcs;
    dcs.dcsCodeword = dcsCodeword(23, false);
    return {{"free tone", toneStep(1234.5, 0)}, {"burst", toneStep(1750.0, 0)}, {"CTCSS", toneStep(88.5, 0)},
            {"DTMF", dtmf}, {"call", call}, {"DCS", dcs}};
}

TEST(SoundEngine, EveryKindRendersTheSameSamplesWhateverTheBlockSize) {
    constexpr std::int64_t kFrames = 30000;
    for (const Kind& kind : kinds()) {
        // The 100-frame rise puts the start of the sound under test too: a block of 1 splits it
        // over 100 calls, one of 11025 takes it in one.
        const PlaybackLevels levels = levelsAt(6, 100);
        PlaybackStep step = kind.step;
        step.frames = kFrames;
        const std::vector<AudioSample> expected = reference(step, levels, kFrames);
        for (int block : {1, 441, 512, 11025}) {
            SoundEngine engine;
            auto playback = std::make_unique<Playback>(1, levels);
            playback->steps = {step};
            ASSERT_TRUE(engine.play(std::move(playback)));
            // The 100 frames pulled beyond the step must be silent, which shows that the end falls
            // on its frame and not on a block boundary.
            const std::vector<AudioSample> out = pull(engine, kFrames + 100, block);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << kind.name << " in blocks of " << block;
            EXPECT_TRUE(std::all_of(out.begin() + kFrames * kChannels, out.end(), [](AudioSample s) { return s == 0; }))
                << kind.name << " ends on its frame in blocks of " << block;
        }
    }
}

TEST(SoundEngine, StepsAndGapsLastTheirFramesAndReportWhenTheySound) {
    SoundEngine engine;
    auto playback = std::make_unique<Playback>(7, levelsAt(0));
    // The lead-in and all lengths are multiples of 441, so every boundary coincides with the start
    // of a block and its time needs no rounding. The boundaries are frames 441, 4851, 7056 and
    // 11466.
    playback->leadInFrames = 441;
    playback->steps = {toneStep(1000.0, 4410), silenceStep(2205), toneStep(2000.0, 4410)};
    engine.play(std::move(playback));
    const std::vector<AudioSample> out = pull(engine, 20000, 441); // 10 ms blocks: the clock is exact
    // Looks at two neighbouring left samples, because a sounding sine may pass through zero at one
    // of them, as it does on its first frame.
    const auto sounding = [&](std::int64_t frame) { return out[frame * kChannels] != 0 || out[frame * kChannels + 2] != 0; };
    EXPECT_FALSE(sounding(440 - 1));
    EXPECT_TRUE(sounding(441 + 1));
    EXPECT_EQ(out[(441 + 4410) * kChannels], 0); // the gap
    EXPECT_TRUE(sounding(441 + 4410 + 2205 + 1));
    Recorder recorder;
    engine.deliver(recorder);
    const auto at = [](std::int64_t frame) { return std::to_string(1'000'000'000 + frame * 1'000'000'000 / kSampleRate); };
    // The silent step 1 reports nothing. The last step's end and the playback's end carry the same
    // time, in that order.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"start 7/0@" + at(441), "end 7/0@" + at(4851),
                                                         "start 7/2@" + at(7056), "end 7/2@" + at(11466),
                                                         "over 7@" + at(11466)}));
}

TEST(SoundEngine, LiveCommandsTakeEffectAtTheNextFrameRendered) {
    SoundEngine engine;
    auto playback = std::make_unique<Playback>(1, levelsAt(0));
    playback->steps = {toneStep(1000.0, kUntilStopped)};
    engine.play(std::move(playback));
    std::vector<AudioSample> block(256 * kChannels);
    engine.render(block.data(), 256, 0);
    // Index 2 is the left sample of frame 1; frame 0 is zero even in a sounding tone, since the
    // sine starts there.
    EXPECT_NE(block[2], 0); // sounding from the first block on
    engine.stop(1);
    engine.render(block.data(), 256, 0);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](AudioSample s) { return s == 0; }));
    // With no fall frames nothing is left to render after the stop, so the engine is free at once.
    EXPECT_TRUE(engine.idle());

    // With soft edges the stop lets the tone fall over its fall frames, then it is over.
    auto soft = std::make_unique<Playback>(2, levelsAt(0, 0, 100));
    soft->steps = {toneStep(1000.0, kUntilStopped)};
    engine.play(std::move(soft));
    engine.render(block.data(), 256, 0);
    // The 100 frames of the fall count from the next frame rendered, so they fill frames 0 to 99
    // of the following block.
    engine.stop(2);
    engine.render(block.data(), 256, 0);
    EXPECT_NE(block[2 * 10], 0);
    EXPECT_EQ(block[2 * 99], 0); // the last frame of the fall
    EXPECT_TRUE(std::all_of(block.begin() + 2 * 100, block.end(), [](AudioSample s) { return s == 0; }));
}

TEST(SoundEngine, EndAfterStepDropsWhatFollowsAndReplaceKeepsTheStepsEnd) {
    SoundEngine engine;
    auto sequence = std::make_unique<Playback>(3, levelsAt(0));
    sequence->steps = {toneStep(1000.0, 1000), silenceStep(500), toneStep(1500.0, 1000)};
    engine.play(std::move(sequence));
    std::vector<AudioSample> out = pull(engine, 300, 100);
    // 300 of the step's 1000 frames have been played, so the step must go on for 700 more and the
    // gap and second tone must not follow.
    engine.endAfterStep(3);
    out = pull(engine, 2000, 100);
    // Frame 650 here is frame 950 of the step, so the command did not cut the tone short.
    EXPECT_NE(out[2 * 650], 0);
    EXPECT_TRUE(std::all_of(out.begin() + 2 * 700, out.end(), [](AudioSample s) { return s == 0; }));
    Recorder recorder;
    engine.deliver(recorder);
    // Start, end and over: the dropped steps leave no events behind.
    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_EQ(recorder.seen.back().rfind("over 3@", 0), 0u);

    // A level change: the step begins anew at the new level and still ends on its frame.
    auto loud = std::make_unique<Playback>(4, levelsAt(20));
    loud->steps = {toneStep(1000.0, 1000)};
    engine.play(std::move(loud));
    pull(engine, 500, 100);
    // The replacement carries the same number, 4, as the playback it takes over from.
    auto louder = std::make_unique<Playback>(4, levelsAt(0));
    louder->steps = {toneStep(1000.0, 1000)};
    engine.replace(std::move(louder));
    out = pull(engine, 1000, 100);
    // After 500 of 1000 frames the new step still has only 500 to go, although its own length says
    // 1000. Its samples equal those of a tone starting afresh, so its phase begins at zero.
    const std::vector<AudioSample> fresh = reference(toneStep(1000.0, 500), levelsAt(0), 500);
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 2 * 500, out.end(), [](AudioSample s) { return s == 0; }));
}

// What a stream that renders ahead does: renders as usual until the engine is steady, renders on ahead as
// far as it stays so, then a command comes and rendering goes back to the frame where it is to be heard.
// The samples and the events equal those of rendering straight on with the command given at that frame.
TEST(SoundEngine, RenderingAgainAfterRenderingAheadChangesNothingButTheCommandsMoment) {
    // The playback is held as a function that makes it, because each case runs on two engines and
    // each takes ownership of its own copy.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Playback>()> playback;
        std::int64_t commandFrame;
        std::function<void(SoundEngine&)> command;
    };
    const auto open = [](PlaybackStep step, PlaybackLevels levels) {
        return [step, levels] {
            auto playback = std::make_unique<Playback>(1, levels);
            playback->steps = {step};
            return playback;
        };
    };
    std::vector<Kind> all = kinds();
    // Open-ended steps never reach an end of their own, so only the command changes what is heard.
    for (Kind& kind : all) kind.step.frames = kUntilStopped;
    const auto stop = [](SoundEngine& engine) { engine.stop(1); };
    const auto louder = [&](PlaybackStep step) {
        return [step](SoundEngine& engine) {
            // The number must stay 1, that of the playback under way, and 0 dB is 6 dB above the
            // level the case starts with.
            auto playback = std::make_unique<Playback>(1, levelsAt(0));
            playback->steps = {step};
            engine.replace(std::move(playback));
        };
    };
    const auto sequence = [] {
        auto playback = std::make_unique<Playback>(1, levelsAt(6, 50, 50));
        // With this lead-in the first tone spans frames 3000 to 7409, the gap 7410 to 13409 and
        // the second tone 13410 to 17819.
        playback->leadInFrames = 3000;
        playback->steps = {toneStep(1000.0, 4410), silenceStep(6000), toneStep(2000.0, 4410)};
        return playback;
    };
    const auto underSubTone = [] {
        PlaybackLevels levels = levelsAt(6);
        levels.subTone.ctcssHz = 88.5;
        levels.subToneLeftAmplitude = levels.subToneRightAmplitude = levels.leftAmplitude / 4;
        auto playback = std::make_unique<Playback>(1, levels);
        playback->steps = {toneStep(1000.0, 4410), silenceStep(6000), toneStep(2000.0, 4410)};
        // The gap is marked as well, not only the two tones.
        for (PlaybackStep& step : playback->steps) step.underSubTone = true;
        return playback;
    };
    // Each command frame lies inside a stretch where nothing else changes: 15000 is well before
    // the fall at the end of a 20000-frame tone, and 3000 + 4410 + 3000 is the middle of the gap.
    // Playback 99 does not exist, so its stop must leave the sound as it was.
    const std::vector<Case> cases = {
        {"open-ended tone, stopped with a fall", open(all[0].step, levelsAt(6, 100, 100)), 9000, stop},
        {"open-ended DTMF, made louder", open(all[3].step, levelsAt(6)), 7000, louder(all[3].step)},
        {"open-ended DCS, stopped", open(all[5].step, levelsAt(6)), 12345, stop},
        {"timed tone, stopped before its fall", open(toneStep(1750.0, 20000), levelsAt(6, 100, 100)), 15000, stop},
        {"timed tone without soft edges, another's stop", open(toneStep(1750.0, 20000), levelsAt(6)), 15000,
         [](SoundEngine& engine) { engine.stop(99); }},
        {"sequence, stopped in its lead-in", sequence, 2000, stop},
        {"sequence, stopped in a gap", sequence, 3000 + 4410 + 3000, stop},
        {"sequence under a sub-tone, stopped in a gap", underSubTone, 4410 + 3000, stop},
    };
    constexpr int kBlock = 256;
    // Long enough to take in the end of every timed playback and the silence after it.
    constexpr std::int64_t kTotal = 40000;
    for (const Case& c : cases) {
        SoundEngine straight;
        straight.play(c.playback());
        // The expected result: render up to the command frame, give the command, render the rest.
        std::vector<AudioSample> expected = pull(straight, c.commandFrame, kBlock);
        c.command(straight);
        const std::vector<AudioSample> rest = pull(straight, kTotal - c.commandFrame, kBlock);
        expected.insert(expected.end(), rest.begin(), rest.end());
        Recorder expectedEvents;
        straight.deliver(expectedEvents);

        SoundEngine engine;
        engine.play(c.playback());
        std::vector<AudioSample> out;
        // Blocks are rendered until the steady frames reported from here reach past the command.
        // The first block is always rendered; after it the loop goes on while nothing is steady or
        // the steady stretch ends too soon. At frame 256 with 2000 steady frames, a command at
        // 9000 is still out of reach, as 2256 is not past it.
        std::int64_t at = 0;
        // On in blocks up to the steady stretch in which the command comes.
        for (std::int64_t steady = 0;
             at < c.commandFrame &&
             (at == 0 || steady == 0 || (steady != kUntilStopped && at + steady <= c.commandFrame));
             steady = engine.steadyFrames()) {
            const std::vector<AudioSample> block = pull(engine, kBlock, kBlock);
            out.insert(out.end(), block.begin(), block.end());
            at += kBlock;
        }
        // The loop moves in whole blocks, so this makes sure the last one did not run beyond the
        // command frame.
        ASSERT_LE(at, c.commandFrame) << c.name;
        Recorder events;
        // Takes out the events so far, so that anything delivered after rendering ahead must have
        // arisen there. The same recorder collects the later ones behind these.
        engine.deliver(events);
        // The bookmark must be taken before rendering ahead, since it is the state to which the
        // engine later returns.
        const SoundEngine::Bookmark bookmark = engine.bookmark();
        const std::int64_t steady = engine.steadyFrames();
        // An endlessly steady engine is rendered ahead for the full total; otherwise only as far
        // as it said it stays steady, because a change of sound may follow.
        const std::int64_t ahead = steady == kUntilStopped ? kTotal : steady;
        ASSERT_GT(at + ahead, c.commandFrame) << c.name << ": the command comes after the steady frames";
        std::vector<AudioSample> aheadSamples(static_cast<std::size_t>(ahead) * kChannels);
        for (std::int64_t done = 0; done < ahead; done += 1000) {
            // Rendering ahead uses blocks of 1000 instead of 256, so the result may not depend on
            // equal block sizes.
            const int frames = static_cast<int>(std::min<std::int64_t>(1000, ahead - done));
            engine.renderAhead(aheadSamples.data() + done * kChannels, frames);
        }
        // Rendering ahead must not turn an endless stretch into a limited one or the other way
        // round.
        EXPECT_EQ(engine.steadyFrames() == kUntilStopped, steady == kUntilStopped) << c.name;
        Recorder whileAhead;
        engine.deliver(whileAhead);
        EXPECT_TRUE(whileAhead.seen.empty()) << c.name << ": an event while rendering ahead";
        // Compared only up to the command frame; from there on the expected samples already carry
        // the command's effect.
        EXPECT_TRUE(std::equal(aheadSamples.begin(), aheadSamples.begin() + (c.commandFrame - at) * kChannels,
                               expected.begin() + at * kChannels))
            << c.name << ": rendered ahead as it would have been rendered";

        // The second argument counts frames from the bookmark, not from the start of the playback.
        ASSERT_TRUE(engine.returnTo(bookmark, c.commandFrame - at)) << c.name;
        // The frames before the command come from what was rendered ahead and are not rendered
        // again; the engine continues at the command frame.
        out.resize(static_cast<std::size_t>(c.commandFrame) * kChannels);
        std::copy(aheadSamples.begin(), aheadSamples.begin() + (c.commandFrame - at) * kChannels,
                  out.begin() + at * kChannels);
        c.command(engine);
        const std::vector<AudioSample> again = pull(engine, kTotal - c.commandFrame, kBlock);
        out.insert(out.end(), again.begin(), again.end());
        EXPECT_TRUE(out == expected) << c.name;
        engine.deliver(events);
        // The clocks differ (each pull counts from 0), so only the kinds and order of the events compare.
        const auto kindsOf = [](const std::vector<std::string>& seen) {
            std::vector<std::string> kinds;
            // Cuts the time off, so that "start 1/0@1000000000" compares as "start 1/0".
            for (const std::string& event : seen) kinds.push_back(event.substr(0, event.find('@')));
            return kinds;
        };
        EXPECT_EQ(kindsOf(events.seen), kindsOf(expectedEvents.seen)) << c.name;
    }
}

TEST(SoundEngine, ACorrectionIsHeardFromTheNextBlockInTheToneUnderWay) {
    SoundEngine engine;
    auto playback = std::make_unique<Playback>(1, levelsAt(0));
    playback->steps = {toneStep(1000.0, kUntilStopped)};
    engine.play(std::move(playback));
    // Counts sign changes in the left channel, two per period, with zero taken as positive. One
    // second of 1000 Hz gives about 2000; the tolerance of 2 covers the edges of the stretch.
    const auto crossings = [](const std::vector<AudioSample>& samples) {
        int count = 0;
        for (std::size_t i = kChannels; i < samples.size(); i += kChannels)
            if ((samples[i - kChannels] < 0) != (samples[i] < 0)) ++count;
        return count;
    };
    EXPECT_NEAR(crossings(pull(engine, kSampleRate, 441)), 2000, 2);
    // The correction is given in tenths of a percent. The same playback goes on without a restart,
    // and 1050 Hz gives 2100 crossings.
    engine.setCorrection(50); // the card's clock runs 5 % slow: every frequency is raised by 5 %
    EXPECT_NEAR(crossings(pull(engine, kSampleRate, 441)), 2100, 2);
}

} // namespace
