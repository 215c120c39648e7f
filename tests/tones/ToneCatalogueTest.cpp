/*
 * Checks how a user's choice of tone becomes one or two frequencies. resolveSelection() looks at
 * the DTMF key first, then at the tone type, and reads the typed text only when both are 0;
 * parseFreeTone() turns such text into a number or nothing. The tables behind the first two count
 * from 1, since 0 means that none is chosen.
 */
#include "tones/FreeToneSyntax.h"
#include "tones/ToneCatalogue.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>

// Leading blanks are skipped but trailing ones refused. A missing mantissa counts as 0, so "." and
// "e5" give 0, while an exponent without digits is refused. Too small a number becomes 0; too
// large a one gives nothing.
TEST(FreeToneSyntax, Table) {
    struct Case {
        const char16_t* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {u"1000", 1000.0}, {u" 1000", 1000.0},  {u"   +1000", 1000.0}, {u"1000 ", std::nullopt},
        {u"1e3", 1000.0},  {u"1.0E+3", 1000.0}, {u"5.", 5.0},          {u".5", 0.5},
        {u".", 0.0},       {u"-440", -440.0},   {u"12,5", std::nullopt}, {u"1e", std::nullopt},
        {u"-", std::nullopt}, {u"", std::nullopt}, {u"  ", std::nullopt}, {u"+", std::nullopt},
        {u"12a", std::nullopt}, {u"1.5e3", 1500.0}, {u"1..2", std::nullopt}, {u"e5", 0.0},
        {u"88.5", 88.5},   {u"1e-3", 0.001},    {u"1e-99999", 0.0},    {u"\u00a01000", std::nullopt},
        {u"\uff11", std::nullopt}, // a full-width digit is no digit
        // Too large for a double, or for the oscillator's phase step: refused like a bad text.
        {u"1e400", std::nullopt}, {u"1e300", std::nullopt}, {u"-1e16", std::nullopt},
        {u"100000000000000", 1e14},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(parseFreeTone(text), c.value) << text.toStdString();
    }
}

TEST(ToneCatalogue, ResolvePrecedence) {
    // A DTMF key wins over toneType, and the text is not read.
    auto r = resolveSelection(15, 5, u"garbage");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frequency, 941.0);
    EXPECT_EQ(r->secondFrequency, 1477.0);
    r = resolveSelection(0, kToneBurst, u"not a number");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frequency, 1750.0);
    // 13 and 50 are positions in the CTCSS table.
    EXPECT_EQ(resolveSelection(0, 13, u"")->frequency, 100.0);
    EXPECT_EQ(resolveSelection(0, 50, u"")->frequency, 254.1);
    EXPECT_EQ(resolveSelection(0, 0, u"440")->frequency, 440.0);
    EXPECT_FALSE(resolveSelection(0, 0, u"12,5"));
}

TEST(ToneCatalogue, TablesAgree) {
    for (int n = 1; n <= kCtcssCount; ++n) {
        EXPECT_EQ(QString::number(kCtcssFrequencies[n], 'f', 1), QString::fromLatin1(kCtcssCaptions[n]));
        if (n > 1) {
            EXPECT_LT(kCtcssFrequencies[n - 1], kCtcssFrequencies[n]);
        }
    }
    // Keys run row by row through a grid of four by four: key 15 has row 14 / 4 = 3 and column 14
    // % 4 = 2, hence 941 and 1477 Hz.
    const int lows[] = {697, 770, 852, 941}, highs[] = {1209, 1336, 1477, 1633};
    for (int k = 1; k <= kDtmfKeyCount; ++k) {
        EXPECT_EQ(kDtmfPairs[k].low, lows[(k - 1) / 4]);
        EXPECT_EQ(kDtmfPairs[k].high, highs[(k - 1) % 4]);
        EXPECT_EQ(dtmfKeyIndexOf(static_cast<char16_t>(kDtmfKeyChars[k])), k);
    }
    // Small letters find the same keys as capitals; 0 means no key.
    EXPECT_EQ(dtmfKeyIndexOf(u'a'), 4);
    EXPECT_EQ(dtmfKeyIndexOf(u'd'), 16);
    EXPECT_EQ(dtmfKeyIndexOf(u'e'), 0);
    EXPECT_EQ(dtmfKeyIndexOf(u'\uff11'), 0);
}
