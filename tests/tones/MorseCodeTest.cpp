// Morse code for CW identification: each character's elements in dots, the gaps between characters and words,
// the texts refused, and the frames of a dot counted from the start.
#include "tones/MorseCode.h"

#include <gtest/gtest.h>

namespace {
std::vector<MorseElement> parse(const char* pattern) {
    // "1 1" style: k3 keyed three dots, g1 a gap of one.
    std::vector<MorseElement> out;
    for (const char* p = pattern; *p; p += 2) out.push_back({*p == 'k', p[1] - '0'});
    return out;
}
} // namespace

TEST(MorseCode, ElementsOfTexts) {
    struct Case {
        const char* text;
        const char* elements;
    };
    for (const Case& c : {Case{"E", "k1"}, Case{"a", "k1g1k3"}, Case{"0", "k3g1k3g1k3g1k3g1k3"},
                          Case{"/", "k3g1k1g1k1g1k3g1k1"}, Case{"?", "k1g1k1g1k3g1k3g1k1g1k1"},
                          Case{"=", "k3g1k1g1k1g1k1g1k3"}, Case{"ET", "k1g3k3"}, Case{" E  T ", "k1g7k3"},
                          Case{".,", "k1g1k3g1k1g1k3g1k1g1k3g3k3g1k3g1k1g1k1g1k3g1k3"}})
        EXPECT_EQ(morseElements(QString::fromLatin1(c.text)), parse(c.elements)) << c.text;
}

TEST(MorseCode, ParisIsFiftyDotsWithItsWordGap) {
    int dots = 0;
    for (const MorseElement& element : morseElements(u"PARIS")) dots += element.dots;
    EXPECT_EQ(dots + 7, 50);
    // 20 WPM: a dot is 60 ms, 2646 frames; 13 WPM at 8000 Hz: 92.3 ms, the fraction carried.
    EXPECT_EQ(morseFrame(1, 20, 44100), 2646);
    EXPECT_EQ(morseFrame(50, 20, 44100), 132300);
    EXPECT_EQ(morseFrame(1, 13, 8000), 738);
    EXPECT_EQ(morseFrame(13, 13, 8000), 9600);
}

TEST(MorseCode, TextsRefused) {
    for (const char* text : {"", "   ", "DE F4XYZ!", "A-B", "\xc3\xa9"})
        EXPECT_FALSE(morseTextProblem(QString::fromUtf8(text)).isEmpty()) << text;
    for (const char* text : {"DE F4XYZ", "cq cq de f4xyz/p", "QRV? 73, = ."})
        EXPECT_TRUE(morseTextProblem(QString::fromUtf8(text)).isEmpty()) << text;
}
