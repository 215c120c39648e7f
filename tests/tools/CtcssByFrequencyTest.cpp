// --ctcss takes a tone by its number or by its frequency as the catalogue lists it, and nothing else.
#include "tools/ToneCommandLine.h"
#include "tones/ToneCatalogue.h"

#include <gtest/gtest.h>

// Every catalogue frequency, as captioned and with a trailing zero more, names its own tone.
TEST(CtcssByFrequency, EveryCataloguedFrequencyNamesItsTone) {
    for (int n = 1; n <= kCtcssCount; ++n) {
        const QString caption = QString::fromLatin1(kCtcssCaptions[n]);
        EXPECT_EQ(ctcssNumberOf(caption), n) << kCtcssCaptions[n];
        EXPECT_EQ(ctcssNumberOf(caption + u'0'), n) << kCtcssCaptions[n];
    }
}

TEST(CtcssByFrequency, NumbersFrequenciesAndRefusals) {
    const struct {
        const char* text;
        int number; // 0: refused
    } cases[] = {
        {"1", 1},       {"50", 50},      {"+9", 9},       // whole numbers 1..50 are catalogue numbers
        {"100", 13},    {"67", 1},       {"0100.0", 13},  // whole frequencies above 50
        {"0", 0},       {"51", 0},       {"254", 0},      {"1.0", 0},   {"50.0", 0},
        {"88.6", 0},    {"88.55", 0},    {"88.", 0},      {".5", 0},    {"88,5", 0},
        {"8.85e1", 0},  {" 88.5", 0},    {"88.5 ", 0},    {"-88.5", 0}, {"", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ctcssNumberOf(QString::fromLatin1(c.text)), c.number) << c.text;
}
