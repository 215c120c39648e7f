#pragma once
// What the generator can play: the DTMF key matrix, the 50 CTCSS tones and the selector values.
#include <QStringView>

#include <array>
#include <optional>

struct DtmfPair {
    int low;
    int high;
};

inline constexpr int kDtmfKeyCount = 16;
inline constexpr int kCtcssCount = 50;
inline constexpr int kToneBurst = 1750; // TypeTone of the 1750 Hz burst; 0 is the free tone

// 1-based tables (index 0 unused): index = 4 × row + column + 1 over the 4 × 4 key matrix.
extern const std::array<DtmfPair, kDtmfKeyCount + 1> DtmfPairs;
extern const std::array<char, kDtmfKeyCount + 1> DtmfKeyChars;
extern const std::array<double, kCtcssCount + 1> CtcssFrequencies;
extern const std::array<const char*, kCtcssCount + 1> CtcssCaptions;

// The key index (1..16) of a key character, upper or lower case; 0 for any other character.
int DtmfKeyIndexOf(char16_t c);

struct ResolvedTone {
    double f_min = 0.0;
    double f_min_bis = 0.0; // set for a DTMF key only
};

// The frequencies of a selection: a DTMF key wins over TypeTone; the free tone reads its text.
// Empty when the free-tone text does not parse.
std::optional<ResolvedTone> ResolveSelection(int dtmf_key_index, int type_tone, QStringView free_tone_text);
