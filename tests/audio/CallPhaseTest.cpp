// A five-tone call goes from tone to tone without a jump: each tone begins at the phase where the one before it
// ended, so no two samples are further apart than inside the highest tone, and the call keeps out of the band
// above its tones where a jump back to phase 0 splatters.
#include "tests/support/CallSound.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {
struct CallCase {
    const char* standard;
    const char* digits;
};

const SelcallStandard& standardNamed(const char* name) { return *selcallStandardNamed(QString::fromLatin1(name)); }

std::vector<SelcallTone> tonesOf(const CallCase& c) {
    return selcallTones(standardNamed(c.standard), QString::fromLatin1(c.digits));
}
} // namespace

TEST(CallPhase, NoJumpBetweenTones) {
    for (const CallCase& c : {CallCase{"ZVEI1", "1234567890"}, CallCase{"CCIR1", "90122"}, CallCase{"EIA", "01234567890"},
                              CallCase{"CCITT", "01990"}}) {
        const std::vector<SelcallTone> tones = tonesOf(c);
        double highest = 0.0;
        for (const SelcallTone& tone : tones) highest = std::max(highest, tone.frequency);
        // A sine's steepest step at its peak of 32767 × the level's amplitude, plus a table rounding.
        const double amplitude = 32767.0 * static_cast<double>(levelToAmplitude(0));
        const double steepest = 2.0 * std::numbers::pi * highest / kSampleRate * amplitude + 2.0;
        EXPECT_LE(largestStep(renderedCall(tones, 0, false)), steepest) << c.standard << ' ' << c.digits;
        // The same tones each from phase 0 do jump: the check can tell them apart.
        EXPECT_GT(largestStep(renderedCall(tones, 0, true)), 2.0 * steepest) << c.standard << ' ' << c.digits;
    }
}

TEST(CallPhase, KeepsOutOfTheBandAboveItsTones) {
    for (const CallCase& c : {CallCase{"ZVEI1", "12345"}, CallCase{"CCIR1", "12345"}, CallCase{"EIA", "12345"}}) {
        const std::vector<SelcallTone> tones = tonesOf(c);
        EXPECT_LT(splatterDb(renderedCall(tones, 6, false), 3000.0, 4000.0), -68.0) << c.standard;
        EXPECT_GT(splatterDb(renderedCall(tones, 6, true), 3000.0, 4000.0), -60.0) << c.standard;
    }
}
