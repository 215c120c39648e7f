/*
 * Holds the tone tables and resolves a selection to frequencies. The tables run in parallel: one
 * index gives a key's character and its pair, or a CTCSS tone's frequency and caption, so entries
 * must be added or moved in both. resolveSelection tries the DTMF key first, then the tone type,
 * and parses the free-tone text only for type 0.
 */
#include "tones/ToneCatalogue.h"

#include "tones/FreeToneSyntax.h"

// Key 5 is in row 1, column 1, counted from 0: index 4 × 1 + 1 + 1 = 6, the pair 770 and 1336 Hz.
const std::array<DtmfPair, kDtmfKeyCount + 1> kDtmfPairs = {{
    {0, 0},
    {697, 1209}, {697, 1336}, {697, 1477}, {697, 1633},
    {770, 1209}, {770, 1336}, {770, 1477}, {770, 1633},
    {852, 1209}, {852, 1336}, {852, 1477}, {852, 1633},
    {941, 1209}, {941, 1336}, {941, 1477}, {941, 1633},
}};

const std::array<char, kDtmfKeyCount + 1> kDtmfKeyChars = {
    '\0', '1', '2', '3', 'A', '4', '5', '6', 'B', '7', '8', '9', 'C', '*', '0', '#', 'D'};

const std::array<double, kCtcssCount + 1> kCtcssFrequencies = {
    0.0,
    67.0,  69.3,  71.9,  74.4,  77.0,  79.7,  82.5,  85.4,  88.5,  91.5,
    94.8,  97.4,  100.0, 103.5, 107.2, 110.9, 114.8, 118.8, 123.0, 127.3,
    131.8, 136.5, 141.3, 146.2, 151.4, 156.7, 159.8, 162.2, 165.5, 167.9,
    171.3, 173.8, 177.3, 179.9, 183.5, 186.2, 189.9, 192.8, 196.6, 199.5,
    203.5, 206.5, 210.7, 218.1, 225.7, 229.1, 233.6, 241.8, 250.3, 254.1,
};

const std::array<const char*, kCtcssCount + 1> kCtcssCaptions = {
    "",
    "67.0",  "69.3",  "71.9",  "74.4",  "77.0",  "79.7",  "82.5",  "85.4",  "88.5",  "91.5",
    "94.8",  "97.4",  "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
    "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
    "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1",
};

int dtmfKeyIndexOf(char16_t c) {
    const char16_t upper = (c >= u'a' && c <= u'd') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    // Starting at 1 keeps a null character from matching the filler at index 0.
    for (int k = 1; k <= kDtmfKeyCount; ++k)
        if (upper == static_cast<char16_t>(kDtmfKeyChars[k])) return k;
    return 0;
}

std::optional<ResolvedTone> resolveSelection(int dtmfKeyIndex, int typeTone, QStringView freeToneText) {
    ResolvedTone tone;
    if (dtmfKeyIndex >= 1 && dtmfKeyIndex <= kDtmfKeyCount) {
        tone.frequency = kDtmfPairs[dtmfKeyIndex].low;
        tone.secondFrequency = kDtmfPairs[dtmfKeyIndex].high;
        return tone;
    }
    if (typeTone == 0) {
        const std::optional<double> value = parseFreeTone(freeToneText);
        // The one way to an empty result; a type outside the known values falls through and gives
        // 0 Hz.
        if (!value) return std::nullopt;
        tone.frequency = *value;
    } else if (typeTone == kToneBurst) {
        tone.frequency = 1750.0;
    } else if (typeTone >= 1 && typeTone <= kCtcssCount) {
        tone.frequency = kCtcssFrequencies[typeTone];
    }
    return tone;
}
