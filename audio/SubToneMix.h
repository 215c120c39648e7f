#pragma once
// The levels of a signal with a sub-tone under it. The sub-tone is set in dB below a single tone at the
// signal's level; the two add up, so where their peaks together would pass full scale both are scaled down by
// the same factor, just enough to reach it and no more: the ratio between them stays as set.
inline constexpr int kMinSubToneLevelDb = 0;
inline constexpr int kMaxSubToneLevelDb = 30;
inline constexpr int kDefaultSubToneLevelDb = 12;

struct SubToneMix {
    double signalAmplitude = 0.0; // linear, 1 full scale: what the signal's tables are made for
    double subToneAmplitude = 0.0;
};

// The mix of a signal at `amplitude` (linear; 0 for a channel switched off) and a sub-tone `subToneDb` below it.
SubToneMix subToneMix(double amplitude, int subToneDb);
