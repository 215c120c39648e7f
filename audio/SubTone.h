#pragma once
// A sub-tone as the sound thread adds it under a transmission's signals: a CTCSS tone or a DCS code at a level
// of its own, running on from the transmission's first signal to its last whatever steps it lies under (keys,
// the spacings between them, a call, CW), so its phase never jumps; and the squelch-tail turn-off after it:
// the CTCSS tone with its phase reversed, or the DCS turn-off tone of 134.4 Hz.
#include "audio/AudioTypes.h"
#include "audio/DcsWaveform.h"

#include <cstdint>
#include <memory>
#include <optional>

struct SubToneChoice {
    double ctcssHz = 0.0;                     // a CTCSS tone's frequency, or 0
    std::optional<std::uint32_t> dcsCodeword; // or a DCS code's codeword
    bool any() const { return ctcssHz > 0.0 || dcsCodeword.has_value(); }
    friend bool operator==(const SubToneChoice&, const SubToneChoice&) = default;
};

inline constexpr double kDcsTurnOffHz = 134.4;
inline constexpr int kTurnOffMs = 180;

class SubTone {
public:
    // Window's thread: the tables and the buffer for `choice` at the channels' linear amplitudes, ready to
    // start from phase 0 (a DCS code from its first bit). False when the memory could not be had: it then
    // adds nothing.
    bool prepare(const SubToneChoice& choice, double leftAmplitude, double rightAmplitude);
    bool active() const { return ready_; }

    // The sound thread's; neither allocates. From the next frame on, the turn-off: the CTCSS tone's phase
    // reversed by 180 degrees, or a DCS code replaced by the 134.4 Hz turn-off tone from phase 0.
    void turnOff();
    // Adds `frames` frames of the sub-tone to `out` (at most a chunk buffer's), going on where it stopped;
    // `correction` is the clock correction's factor.
    void addTo(AudioSample* out, int frames, long double correction);

    // Everything addTo and turnOff move on, so that rendering can go back to an earlier moment.
    struct Position {
        DcsWaveform dcs;
        std::uint32_t leftPhase = 0, rightPhase = 0;
        bool turnedOff = false;
    };
    Position position() const { return {dcs_, leftPhase_, rightPhase_, turnedOff_}; }
    void setPosition(const Position& position) {
        dcs_ = position.dcs;
        leftPhase_ = position.leftPhase;
        rightPhase_ = position.rightPhase;
        turnedOff_ = position.turnedOff;
    }

private:
    SubToneChoice choice_;
    std::unique_ptr<SineTable> leftTable_, rightTable_;
    std::unique_ptr<ChunkBuffer> scratch_;
    DcsWaveform dcs_;
    std::uint32_t leftPhase_ = 0, rightPhase_ = 0;
    bool turnedOff_ = false;
    bool ready_ = false;
};
