#pragma once
// A selective call as tones: each digit's tone for the standard's duration, gapless; a digit equal to the
// one sent just before it goes as the repeat tone (12223 -> 1 2 R 2 3, 22222 -> 2 R 2 R 2).
#include "tones/SelcallStandards.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

struct SelcallTone {
    double frequency = 0.0;
    std::int32_t durationMs = 0;
    char symbol = 0; // the digit '0'..'9', or 'R' for the repeat tone

    friend bool operator==(const SelcallTone&, const SelcallTone&) = default;
};

// Empty when `digits` is a call (1 to 16 digits 0-9); otherwise what is wrong with it, in a few words.
QString selcallDigitsProblem(QStringView digits);

// The longest preamble: the first tone held this much longer, for receivers that wake from battery saving.
inline constexpr std::int32_t kMaxSelcallPreambleMs = 5000;

// The tones of a call; `digits` must be a call (selcallDigitsProblem is empty). A preamble of `preambleMs`
// (0 to kMaxSelcallPreambleMs) lengthens the first tone by that much.
std::vector<SelcallTone> selcallTones(const SelcallStandard& standard, QStringView digits, std::int32_t preambleMs = 0);
