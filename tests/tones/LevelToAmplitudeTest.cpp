#include "tones/LevelToAmplitude.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LevelToAmplitude, FactorsOfTheLevelPositions) {
    EXPECT_EQ(levelToAmplitude(0), 1.0L); // exactly, not a power of ten that happens to round to 1
    // Each factor to the digits the level scale shows.
    const std::pair<int, double> cases[] = {
        {3, 0.70795}, {6, 0.50119}, {10, 0.31623}, {20, 0.1}, {26, 0.050119}};
    for (auto [p, factor] : cases) {
        const double digits = factor < 0.1 ? 1e6 : 1e5;
        EXPECT_EQ(std::round(static_cast<double>(levelToAmplitude(p)) * digits) / digits, factor) << p;
    }
}
