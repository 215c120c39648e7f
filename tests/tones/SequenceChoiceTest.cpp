#include "tones/SequenceChoice.h"

#include <gtest/gtest.h>

TEST(SequenceChoice, Table) {
    using S = SequenceSource;
    struct Case {
        bool panel;
        int selected;
        const char* preset;
        const char* recorder;
        S expected;
    };
    const Case cases[] = {
        // The shown panel with a non-empty selected preset wins over the recorder.
        {true, 3, "123", "456", S::Preset},
        {true, 3, "", "456", S::Recorder},
        {true, 0, "", "456", S::Recorder},
        // Hidden panel: the recorder, unless it is empty and a non-empty preset is selected.
        {false, 3, "123", "456", S::Recorder},
        {false, 3, "123", "", S::Preset},
        {false, 0, "", "", S::NothingToPlay},
        {true, 0, "", "", S::NothingToPlay},
        // A selected but empty preset with an empty recorder goes on to the recorder (which is empty:
        // the player then says there is nothing to play, after asking about a running tone).
        {false, 3, "", "", S::Recorder},
        {true, 3, "", "", S::Recorder},
    };
    for (const Case& c : cases) {
        const SequenceInputs in{c.panel, c.selected, c.preset, c.recorder};
        EXPECT_EQ(chooseSequenceSource(in), c.expected)
            << c.panel << " " << c.selected << " '" << c.preset << "' '" << c.recorder << "'";
    }
}

TEST(SequenceChoice, KeyCharactersOnly) {
    EXPECT_EQ(keyCharactersOnly("12 - 3a Bx#*z"), "123aB#*");
    EXPECT_EQ(keyCharactersOnly("xyz"), "");
    EXPECT_EQ(keyCharactersOnly("12e"), "12");
    // Look-alikes are no key characters: full-width digit, a surrogate pair, Cyrillic A.
    EXPECT_EQ(keyCharactersOnly(QString::fromUtf16(u"\uff11\U0001F600\u0410" "1")), "1");
}
