#pragma once
// What the generator can play: the DTMF key matrix, the 50 CTCSS tones and the selector values.
#include "tones/SelcallCall.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct DtmfPair {
    int low;
    int high;
};

inline constexpr int kDtmfKeyCount = 16;
inline constexpr int kCtcssCount = 50;
inline constexpr int kToneBurst = 1750; // toneType of the 1750 Hz burst; 0 is the free tone

// 1-based tables (index 0 unused): index = 4 × row + column + 1 over the 4 × 4 key matrix.
extern const std::array<DtmfPair, kDtmfKeyCount + 1> kDtmfPairs;
extern const std::array<char, kDtmfKeyCount + 1> kDtmfKeyChars;
extern const std::array<double, kCtcssCount + 1> kCtcssFrequencies;
extern const std::array<const char*, kCtcssCount + 1> kCtcssCaptions;

// The key index (1..16) of a key character, upper or lower case; 0 for any other character.
int dtmfKeyIndexOf(char16_t c);

struct ResolvedTone {
    double frequency = 0.0;
    double secondFrequency = 0.0; // set for a DTMF key only
    std::vector<SelcallTone> callTones; // set for a five-tone call only: its tones, in order
    std::optional<std::uint32_t> dcsCodeword; // set for a DCS code: the generator sends it instead of a tone
};

// The frequencies of a selection: a DTMF key wins over toneType; the free tone reads its text.
// Empty when the free-tone text does not parse.
std::optional<ResolvedTone> resolveSelection(int dtmfKeyIndex, int typeTone, QStringView freeToneText);
