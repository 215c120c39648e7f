/*
 * Checks the sine tables at two levels: buildSineTable's entries for a given amplitude, and the
 * SignalGenerator methods that build a table only when it is marked out of date. A table holds one
 * period in 32768 entries, with the peak at 8192 and the trough at 24576.
 */
#include "audio/SignalGenerator.h"
#include "audio/SineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

TEST(SineTables, FullScaleEntries) {
    SineTable t;
    buildSineTable(&t, 1.0L);
    // An entry is 32767 times the sine, rounded: entry 1 is 6.28 and becomes 6, entry 2 is 12.57
    // and becomes 13.
    const std::pair<int, int> expected[] = {{0, 0},     {1, 6},      {2, 13},     {8191, 32767}, {8192, 32767},
                                            {8193, 32767}, {16383, 6}, {16384, 0}, {16385, -6},   {24576, -32767},
                                            {32767, -6}};
    for (auto [i, v] : expected) EXPECT_EQ(t[i], v) << "entry " << i;
    // The two half waves cancel exactly, so the table adds no constant offset to the sound.
    EXPECT_EQ(std::accumulate(t.begin(), t.end(), 0LL), 0);
}

TEST(SineTables, DefaultLevelAndSilence) {
    SineTable t;
    buildSineTable(&t, static_cast<double>(std::pow(10.0L, -6.0L / 20.0L)));
    EXPECT_EQ(t[1], 3);
    // 6 dB down is a factor of 0.501187, and 32767 times that is 16422.4.
    EXPECT_EQ(t[8192], 16422);
    EXPECT_EQ(t[24576], -16422);
    buildSineTable(&t, 0.0L);
    for (AudioSample s : t) ASSERT_EQ(s, 0);
}

TEST(SineTables, QuarterWaveSymmetryAtEveryLevel) {
    SineTable t;
    for (int p = 0; p <= 26; ++p) {
        const double amplitude = p == 0 ? 1.0 : static_cast<double>(std::pow(10.0L, -p / 20.0L));
        buildSineTable(&t, amplitude);
        // Entries 1 to 8191 are mirrored into the other three quarters; the zero crossings and
        // peaks between the quarters are their own mirror points and are left out.
        for (int i = 1; i < 8192; ++i) {
            ASSERT_EQ(t[16384 - i], t[i]);
            ASSERT_EQ(t[16384 + i], -t[i]);
            ASSERT_EQ(t[32768 - i], -t[i]);
            // The stored value is the nearest integer of the scaled sine.
            const double exact = std::sin(i * 2 * M_PI / 32768) * 32767 * amplitude;
            ASSERT_LE(std::fabs(t[i] - exact), 0.5 + 1e-9) << "level " << p << " entry " << i;
        }
    }
}

TEST(SineTables, EnsureBuildsOnlyOutOfDateTablesAndRecordsAmplitude) {
    SignalGenerator g;
    ASSERT_TRUE(g.allocate().tables);
    // The value -1 marks a table not built yet; no real amplitude is negative.
    EXPECT_EQ(g.leftTableAmplitude, -1.0);
    EXPECT_EQ(g.rightTableAmplitude, -1.0);
    g.leftAmplitude = 1.0;
    g.rightAmplitude = 0.5;
    g.ensureLeftTable();
    EXPECT_TRUE(g.leftTableValid);
    EXPECT_EQ(g.leftTableAmplitude, 1.0);
    EXPECT_EQ(g.rightTableAmplitude, -1.0);
    EXPECT_EQ((*g.leftTable)[8192], 32767);

    // A valid table is left alone even when the amplitude has changed since.
    g.leftAmplitude = 0.0;
    g.ensureLeftTable();
    EXPECT_EQ(g.leftTableAmplitude, 1.0);
    EXPECT_EQ((*g.leftTable)[8192], 32767);

    // The high tone's tables record the same channel amplitude.
    g.ensureRightSecondTable();
    EXPECT_EQ(g.rightTableAmplitude, 0.5);
    // Validity is kept per table but the amplitude per channel, so the recorded 0.5 says nothing
    // about whether the low tone's table is built.
    EXPECT_FALSE(g.rightTableValid);
    EXPECT_EQ((*g.rightSecondTable)[8192], 16384); // 16383.5 rounds to even
}
