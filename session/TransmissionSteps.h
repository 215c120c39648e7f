#pragma once
// A transmission as its parts in order (what the tools send from their command line) turned into a
// playback's steps: each signal, the spacing after each (between DTMF keys too), the sub-tone under everything
// from the first signal to the last, then the squelch-tail turn-off. The window's own playbacks take the
// sub-tone and the turn-off the same way (markSubTone, appendTurnOff).
#include "audio/engine/Playback.h"
#include "audio/SubTone.h"
#include "tones/MorseCode.h"
#include "tones/SelcallCall.h"
#include "tones/SubToneSetting.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct TransmissionSignal {
    enum class Kind { Tone, Dtmf, Call, Dcs, Cw, TwoTone, Paging };
    Kind kind = Kind::Tone;
    double frequency = 0.0;       // Tone; TwoTone's and Paging's first
    double secondFrequency = 0.0; // TwoTone's and Paging's second
    bool ctcss = false;           // Tone: a CTCSS tone, itself a squelch tone
    QString text;                 // Dtmf: the keys; Cw: the text
    std::vector<SelcallTone> call; // Call: its tones
    std::uint32_t dcsCodeword = 0; // Dcs
};

struct TransmissionTiming {
    std::int32_t sampleRate = kSampleRate;
    std::int32_t lengthMs = 500; // a tone's, a DTMF key's, a DCS code's, a two-tone signal's
    std::int32_t spacingMs = 0;  // after every tone, key and signal
    int cwWpm = kDefaultCwWpm;
    double cwPitchHz = kDefaultCwPitchHz;
};

inline constexpr std::int32_t kPagingFirstMs = 1000;  // two-tone sequential paging: tone A
inline constexpr std::int32_t kPagingSecondMs = 3000; // then tone B

// The steps of `parts` in order; `subTone` marks them (see markSubTone), `turnOff` appends the turn-off.
std::vector<PlaybackStep> transmissionSteps(const std::vector<TransmissionSignal>& parts,
                                            const TransmissionTiming& timing, bool subTone, bool turnOff);

// The steps of CW `text` (morseTextProblem empty): each element a tone with its own soft edges, the gaps silent.
std::vector<PlaybackStep> cwSteps(const QString& text, const TransmissionTiming& timing);

// The sub-tone under every step from the first to the last signal step (gaps between them included).
void markSubTone(std::vector<PlaybackStep>& steps);

// The squelch-tail turn-off after the last signal step, 180 ms: under a sub-tone its turn-off; without one, a
// CTCSS tone that is the last signal goes on with its phase reversed, a DCS code is followed by the 134.4 Hz
// turn-off tone. Nothing when there is no squelch tone to turn off. `ctcssHz` names the last signal's CTCSS
// tone (0 when it is none).
void appendTurnOff(std::vector<PlaybackStep>& steps, bool subTone, double ctcssHz, std::int32_t sampleRate);

// After the last signal step: a word's gap at `wpm`, then `identification` (cwSteps of the identification's
// text), each step marked as part of it. Nothing when it is empty.
void appendIdentification(std::vector<PlaybackStep>& steps, std::vector<PlaybackStep> identification, int wpm,
                          std::int32_t sampleRate);

// What the sound thread adds for the sub-tone `setting` names: the CTCSS tone's frequency or the DCS code's codeword.
SubToneChoice subToneChoiceOf(const SubToneSetting& setting);
