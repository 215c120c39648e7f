// The DCS codes: the codewords against known vectors and the Golay code's own rules, the 104 codes, the
// pairs of a code's inverted word and another's normal one, and the code as users write it.
#include "tones/DcsCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {
std::uint32_t rotated(std::uint32_t word, int bits) {
    return ((word >> bits) | (word << (kDcsCodewordBits - bits))) & kDcsCodewordMask;
}

// The remainder of `word` (bit i the coefficient of x^i) divided by the Golay generator polynomial
// x^11 + x^10 + x^6 + x^5 + x^4 + x^2 + 1: 0 for every word of the code.
std::uint32_t golayRemainder(std::uint32_t word) {
    for (int bit = 22; bit >= 11; --bit)
        if (word & (1u << bit)) word ^= 0xC75u << (bit - 11);
    return word;
}
} // namespace

struct CodewordVector {
    int code;
    bool inverted;
    std::uint32_t codeword;
};

// 023 N is the published vector; the others were worked out by hand from the same layout (9 code bits, 100,
// then the check bits), and 023 I is its complement.
TEST(DcsCodes, CodewordsMatchKnownVectors) {
    const CodewordVector vectors[] = {
        {23, false, 0x763813}, {23, true, 0x09C7EC}, {25, false, 0x6B7815}, {47, false, 0x0FD827},
        {754, false, 0x20F9EC}, {754, true, 0x5F0613}, {365, false, 0x2F08F5},
    };
    for (const CodewordVector& v : vectors)
        EXPECT_EQ(dcsCodeword(v.code, v.inverted), v.codeword) << dcsCodeText(v.code, v.inverted).toStdString();
}

// Every standard code: a word of the Golay code holding its octal digits and the fixed bits 100; all 208
// words (both polarities) distinct; no other number is a code.
TEST(DcsCodes, AllCodesAreDistinctGolayWords) {
    EXPECT_EQ(kDcsCodes.size(), 104u);
    std::set<std::uint32_t> words;
    for (int code : kDcsCodes) {
        ASSERT_TRUE(isDcsCode(code));
        const std::uint32_t normal = dcsCodeword(code, false).value();
        const std::uint32_t inverted = dcsCodeword(code, true).value();
        const int octal = (code / 100) * 64 + (code / 10 % 10) * 8 + code % 10;
        EXPECT_EQ(normal & 0xFFFu, 0x800u | static_cast<std::uint32_t>(octal)) << code;
        EXPECT_EQ(golayRemainder(normal), 0u) << code;
        EXPECT_EQ(inverted, ~normal & kDcsCodewordMask) << code;
        words.insert(normal);
        words.insert(inverted);
    }
    EXPECT_EQ(words.size(), 2 * kDcsCodes.size());
    int others = 0;
    for (int code = 0; code <= 777; ++code) {
        if (std::find(kDcsCodes.begin(), kDcsCodes.end(), code) != kDcsCodes.end()) continue;
        EXPECT_FALSE(dcsCodeword(code, false)) << code;
        ++others;
    }
    EXPECT_EQ(others, 778 - 104);
    EXPECT_FALSE(dcsCodeword(-23, false));
}

// A code's inverted word is a rotation of exactly one other standard code's normal word, and the other way
// round (023 I is 047 N): the pairs a receiver cannot tell apart.
TEST(DcsCodes, InvertedWordIsAnotherCodesNormalWordRotated) {
    for (int code : kDcsCodes) {
        const std::uint32_t inverted = *dcsCodeword(code, true);
        std::vector<int> partners;
        for (int other : kDcsCodes)
            for (int bits = 0; bits < kDcsCodewordBits; ++bits)
                if (rotated(inverted, bits) == *dcsCodeword(other, false)) partners.push_back(other);
        ASSERT_EQ(partners.size(), 1u) << code;
        const int partner = partners.front();
        EXPECT_NE(partner, code);
        bool back = false;
        for (int bits = 0; bits < kDcsCodewordBits; ++bits)
            back = back || rotated(*dcsCodeword(partner, true), bits) == *dcsCodeword(code, false);
        EXPECT_TRUE(back) << code << " and " << partner;
        if (code == 23) {
            EXPECT_EQ(partner, 47);
        }
    }
}

struct ParseCase {
    const char* text;
    int code; // 0: refused
    bool inverted;
    const char* problem;
};

TEST(DcsCodes, ParsesWhatUsersType) {
    const ParseCase cases[] = {
        {"023", 23, false, ""},
        {"23", 23, false, ""},
        {"023N", 23, false, ""},
        {"023n", 23, false, ""},
        {"023I", 23, true, ""},
        {"754i", 754, true, ""},
        {"47I", 47, true, ""},
        {"", 0, false, "no code given"},
        {"024", 0, false, "024 is not one of the 104 standard DCS codes"},
        {"24I", 0, false, "024 is not one of the 104 standard DCS codes"},
        {"999", 0, false, "'9' is not an octal digit 0-7"},
        {"0239", 0, false, "more than three digits; '9' is not an octal digit 0-7"},
        {"0023", 0, false, "more than three digits"},
        {"abc", 0, false, "'a' is not an octal digit 0-7; 'c' is not a polarity (N or I)"},
        {"023X", 0, false, "'X' is not a polarity (N or I)"},
        {"024X", 0, false, "024 is not one of the 104 standard DCS codes; 'X' is not a polarity (N or I)"},
        {"N", 0, false, "no code digits"},
        {"023NI", 0, false, "more than three digits; 'N' is not an octal digit 0-7"},
        {" 23", 0, false, "' ' is not an octal digit 0-7"},
        {"0\n3", 0, false, "'?' is not an octal digit 0-7"},
        {"-23", 0, false, "'-' is not an octal digit 0-7"},
    };
    for (const ParseCase& c : cases) {
        const DcsCodeChoice choice = parseDcsCode(QString::fromUtf8(c.text));
        EXPECT_EQ(choice.code, c.code) << c.text;
        EXPECT_EQ(choice.inverted, c.inverted) << c.text;
        EXPECT_EQ(choice.problem.toStdString(), c.problem) << c.text;
    }
}

TEST(DcsCodes, ShowsCodesAsThreeDigitsAndPolarity) {
    EXPECT_EQ(dcsCodeText(23, false), QStringLiteral("023N"));
    EXPECT_EQ(dcsCodeText(754, true), QStringLiteral("754I"));
}
