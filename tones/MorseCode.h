#pragma once
// Morse code as CW identification sends it: letters A-Z, digits 0-9, / ? . , = and the space between words,
// timed in dots (PARIS timing: a dot 1, a dash 3, the gap inside a character 1, between characters 3, between
// words 7).
#include <QString>
#include <QStringView>

#include <vector>

inline constexpr int kMinCwWpm = 5;
inline constexpr int kMaxCwWpm = 50;
inline constexpr int kDefaultCwWpm = 20;
inline constexpr int kMinCwPitchHz = 300;
inline constexpr int kMaxCwPitchHz = 3000;
inline constexpr int kDefaultCwPitchHz = 800;
inline constexpr int kDefaultCwAutoMinutes = 10; // the automatic identification's; 0 is off
inline constexpr int kMaxCwAutoMinutes = 120;
inline constexpr int kCwEdgeMs = 5;
inline constexpr int kMorseWordGapDots = 7;
inline constexpr int kMaxCwTextLength = 80; // what the window keeps of an identification's text // every element's rise and fall: hard-keyed CW splatters

// One element: keyed (a dot or a dash) or a gap, `dots` long.
struct MorseElement {
    bool keyed = false;
    int dots = 0;
    friend bool operator==(const MorseElement&, const MorseElement&) = default;
};

// Empty when `text` can be sent (at least one character, only the characters above, in either case);
// otherwise what is wrong with it, in a few words.
QString morseTextProblem(QStringView text);

// Whether every character of `text` can be sent or is a space (an empty text is).
bool isMorseText(QStringView text);

// The elements of `text` (morseTextProblem empty), from the first keyed element to the last: no gap before
// or after; spaces in a row count as one word gap.
std::vector<MorseElement> morseElements(QStringView text);

// The frame where the element ending `dots` dots after the start ends, at `wpm` words per minute and
// `sampleRate` frames per second: a dot is 1200/wpm ms, counted from the start so that the dots do not drift.
constexpr long long morseFrame(long long dots, int wpm, int sampleRate) {
    return dots * 1200LL * sampleRate / (1000LL * wpm);
}
