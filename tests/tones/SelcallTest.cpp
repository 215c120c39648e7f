// The selcall tables as published, the standards found by name, and a call's digits turned into tones.
#include "tones/SelcallCall.h"
#include "tones/SelcallStandards.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// One standard as the tests expect it. digitHz is indexed by the digit itself, so the tone for 0
// comes first: for ZVEI1 digitHz[0] is 2400 and digitHz[1] is 1060.
struct StandardRow {
    const char* name;
    std::array<double, 10> digitHz;
    double repeatHz;
    std::int32_t toneMs;
};

// Transcribed from the sources named in tones/SelcallStandards.cpp, one row per standard.
const StandardRow kPublished[] = {
    {"ZVEI1", {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200}, 2600, 70},
    {"ZVEI2", {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200}, 970, 70},
    {"ZVEI3", {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200}, 970, 70},
    {"PZVEI", {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200}, 2600, 100},
    {"DZVEI", {2200, 970, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000}, 2400, 70},
    {"CCIR1", {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860}, 2110, 100},
    {"CCIR2", {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860}, 2110, 70},
    {"EEA", {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860}, 2110, 40},
    {"EIA", {600, 741, 882, 1023, 1164, 1305, 1446, 1587, 1728, 1869}, 459, 33},
    {"CCITT", {400, 697, 770, 852, 941, 1209, 1335, 1477, 1633, 1800}, 2400, 100},
};

// The names in kPublished are all different, so equal sizes and a match for each row leave no
// standard in the table unchecked. The frequencies are whole numbers, which a double holds
// exactly, so they can be compared without a tolerance.
TEST(SelcallStandards, TablesAreThePublishedOnesAndFoundByAnyCase) {
    ASSERT_EQ(std::size(kPublished), kSelcallStandards.size());
    for (const StandardRow& row : kPublished) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const SelcallStandard* standard = selcallStandardNamed(name);
        ASSERT_NE(standard, nullptr);
        // Compares pointers: both spellings must lead to the same table entry, not just to equal
        // values.
        EXPECT_EQ(selcallStandardNamed(name.toLower()), standard);
        EXPECT_STREQ(standard->name, row.name);
        EXPECT_EQ(standard->digitHz, row.digitHz);
        EXPECT_EQ(standard->repeatHz, row.repeatHz);
        EXPECT_EQ(standard->toneMs, row.toneMs);
        // The repeat tone must differ from every digit's, or a receiver could not tell them apart.
        for (double hz : standard->digitHz)
            EXPECT_NE(hz, standard->repeatHz);
    }
}

// Only the letter case is forgiven. A name must match as a whole, so a beginning such as ZVEI
// finds nothing, and spaces around it are not trimmed.
TEST(SelcallStandards, OtherNamesAreNotStandards) {
    for (const char* name : {"", "ZVEI", "ZVEI4", "CCIR", " ZVEI1", "ZVEI1 ", "EIA:"})
        EXPECT_EQ(selcallStandardNamed(QString::fromLatin1(name)), nullptr) << '\'' << name << '\'';
}

// A digit equal to the one before goes as R, unless that one was itself sent as R; then the
// digit's own tone returns. So 22222 becomes 2R2R2 and no two neighbouring tones are alike, which
// a receiver would hear as one long tone. A different digit starts afresh: 1001 gives 1, 0, R, 1.
TEST(SelcallCall, RepeatedDigitGoesAsTheRepeatToneEveryOtherTime) {
    const struct {
        const char* digits;
        const char* symbols;
    } cases[] = {
        {"12223", "12R23"},
        {"22222", "2R2R2"},
        {"11111", "1R1R1"},
        {"1", "1"},
        {"0123456789001122", "01234567890R1R2R"},
        {"1001", "10R1"},
    };
    const SelcallStandard& zvei1 = *selcallStandardNamed(u"ZVEI1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        const std::vector<SelcallTone> tones = selcallTones(zvei1, QString::fromLatin1(c.digits));
        std::string symbols;
        for (const SelcallTone& tone : tones) {
            symbols += tone.symbol;
            EXPECT_EQ(tone.durationMs, 70);
            // The symbol is the digit's character, so '3' - '0' picks digitHz[3], 1270 Hz; R
            // stands for the repeat tone.
            const double expected = tone.symbol == 'R' ? 2600 : zvei1.digitHz[static_cast<std::size_t>(tone.symbol - '0')];
            EXPECT_EQ(tone.frequency, expected);
        }
        EXPECT_EQ(symbols, c.symbols);
    }
}

// The same digits as in the ZVEI1 case, but with EIA's values: the repeated 2 goes as 459 Hz, and
// each tone lasts 33 ms, 165 ms for the call.
TEST(SelcallCall, EachStandardGivesItsOwnTonesAndLength) {
    const SelcallStandard& eia = *selcallStandardNamed(u"EIA");
    const std::vector<SelcallTone> expected = {{741, 33, '1'}, {882, 33, '2'}, {459, 33, 'R'}, {882, 33, '2'}, {1023, 33, '3'}};
    EXPECT_EQ(selcallTones(eia, u"12223"), expected);
}

// Accepts 1 to 16 digits, so the text of 17 is refused. Only 0 to 9 count: the Arabic-Indic one is
// a digit to QChar::isDigit() too, but has no place in a table indexed by character minus '0'.
TEST(SelcallCall, DigitsProblems) {
    EXPECT_TRUE(selcallDigitsProblem(u"0").isEmpty());
    EXPECT_TRUE(selcallDigitsProblem(u"0123456789012345").isEmpty());
    for (const char* bad : {"", "01234567890123456", "12a", "1 2", "-1", "\xd9\xa1"}) // the last: Arabic-Indic one
        EXPECT_FALSE(selcallDigitsProblem(QString::fromUtf8(bad)).isEmpty()) << '\'' << bad << '\'';
}
} // namespace
