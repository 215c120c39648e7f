#pragma once
// One transmission as the sound thread plays it: silence for the transmitter's lead-in, then its steps in
// order, each a signal or silence for a number of frames (the last may last until stopped). A single tone is
// one step (and the spacing after it a silent one); a DTMF sequence is its keys with the spacings between
// them; a five-tone call is one step; CW is its elements and the gaps between them. A sub-tone may run under
// the steps from the first signal to the last, and end with the squelch-tail turn-off. The window's thread builds it whole, with a generator whose tables are
// already made for its levels, and hands it to the sound thread, which renders from it and hands it back
// when it has ended. Nothing is allocated or freed on the sound thread.
#include "audio/SignalGenerator.h"
#include "audio/SubTone.h"

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr std::int64_t kUntilStopped = -1;

struct PlaybackStep {
    bool silence = false;
    double frequency = 0.0;       // a single tone, or the low tone of a DTMF pair
    double secondFrequency = 0.0; // the high tone of a DTMF pair
    int dtmfKey = 0;              // 1..16 for a DTMF key, else 0
    std::vector<SignalGenerator::CallTone> call;  // a five-tone call (its tones and their end frames)
    std::optional<std::uint32_t> dcsCodeword;     // a DCS code
    bool twoTone = false;         // two equal tones as a DTMF pair is made, not a key (a test signal)
    std::int64_t frames = kUntilStopped;
    // Soft edges of this step's own (a CW element's, whatever the setting), in frames; -1: the playback's.
    int edgeFrames = -1;
    // The playback's sub-tone sounds under this step (silent ones too, so it runs on through spacings).
    bool underSubTone = false;
    // The squelch-tail turn-off of the sub-tone: nothing else sounds, the sub-tone turns off from its start.
    bool turnOff = false;
    // The tone goes on from the phase where the step before it ended, reversed by 180 degrees, without a rise
    // (and the step before it without a fall): the turn-off of a CTCSS tone that is itself the signal.
    bool reversePhase = false;
    // Part of a CW identification (the engine plays it as any other step; the session counts the
    // identification sent once its last step has ended).
    bool identification = false;
};

struct PlaybackLevels {
    double leftAmplitude = 0.0; // linear; 0 for a channel switched off
    double rightAmplitude = 0.0;
    long double correctionFactor = 1.0L; // 1 + correction/1000
    int riseFrames = 0;                  // soft edges: each signal step's rise
    int fallFrames = 0;                  // and its fall (also after a Stop)
    SubToneChoice subTone;               // none, or what runs under the steps marked underSubTone
    double subToneLeftAmplitude = 0.0;   // linear, as the signal's (SubToneMix)
    double subToneRightAmplitude = 0.0;
};

class Playback {
public:
    // Takes the generator's buffers and makes its tables for `levels` (window's thread), copied from
    // `tables` where it holds them for these levels.
    Playback(std::uint32_t id, const PlaybackLevels& levels, const SignalGenerator* tables = nullptr);
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // The generator's buffers could be taken (it renders silence otherwise).
    bool complete() const { return complete_; }
    std::uint32_t id() const { return id_; }
    const PlaybackLevels& levels() const { return levels_; }

    std::int64_t leadInFrames = 0;
    std::vector<PlaybackStep> steps;

    // ---- The sound thread's ---------------------------------------------------------------------------
    // Renders `frames` frames of the step `step`, `stepFrame` frames into it, into `out`; begins the step's
    // signal anew when `stepFrame` is 0 or `restart` is set. A signal that ends at `stepEnd` (kUntilStopped:
    // not known yet) falls over its last frames with the soft edges; the sub-tone goes on under it unshaped.
    void renderStep(std::size_t step, std::int64_t stepFrame, std::int64_t stepEnd, AudioSample* out, int frames,
                    bool restart);
    // The clock correction from the next frame rendered on.
    void setCorrection(long double factor) { generator_.correctionFactor = factor; }
    // Where the signal under way and the sub-tone have got to, and back to such a place.
    struct Position {
        SignalGenerator::Position signal;
        SubTone::Position subTone;
    };
    Position position() const { return {generator_.position(), subTone_.position()}; }
    void setPosition(const Position& position) {
        generator_.setPosition(position.signal);
        subTone_.setPosition(position.subTone);
    }
    bool rising() const { return generator_.rising(); }

private:
    std::uint32_t id_;
    PlaybackLevels levels_;
    void beginSignal(const PlaybackStep& step);
    int fallFramesOf(std::size_t step) const;

    SignalGenerator generator_;
    SubTone subTone_;
    bool complete_ = false;
};
