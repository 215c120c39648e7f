/*
 * Holds the DTMF and CTCSS tables and turns the user's selection into one or two frequencies.
 * Index 0 of each table is a filler, which leaves 0 free to mean that no key is chosen.
 * DtmfKeyIndexOf maps a typed character to the index that ResolveSelection then uses to look up
 * the key's pair.
 */
#include "control/ToneCatalogue.h"

#include "control/FreeToneSyntax.h"

const std::array<DtmfPair, kDtmfKeyCount + 1> DtmfPairs = {{
    {0, 0},
    {697, 1209}, {697, 1336}, {697, 1477}, {697, 1633},
    {770, 1209}, {770, 1336}, {770, 1477}, {770, 1633},
    {852, 1209}, {852, 1336}, {852, 1477}, {852, 1633},
    {941, 1209}, {941, 1336}, {941, 1477}, {941, 1633},
}};

// The order must match DtmfPairs entry for entry: '5' is at index 6, where the pair is 770 and
// 1336 Hz.
const std::array<char, kDtmfKeyCount + 1> DtmfKeyChars = {
    '\0', '1', '2', '3', 'A', '4', '5', '6', 'B', '7', '8', '9', 'C', '*', '0', '#', 'D'};

const std::array<double, kCtcssCount + 1> CtcssFrequencies = {
    0.0,
    67.0,  69.3,  71.9,  74.4,  77.0,  79.7,  82.5,  85.4,  88.5,  91.5,
    94.8,  97.4,  100.0, 103.5, 107.2, 110.9, 114.8, 118.8, 123.0, 127.3,
    131.8, 136.5, 141.3, 146.2, 151.4, 156.7, 159.8, 162.2, 165.5, 167.9,
    171.3, 173.8, 177.3, 179.9, 183.5, 186.2, 189.9, 192.8, 196.6, 199.5,
    203.5, 206.5, 210.7, 218.1, 225.7, 229.1, 233.6, 241.8, 250.3, 254.1,
};

// Each caption belongs to the frequency at the same index, so a change to one table needs the same
// change in the other.
const std::array<const char*, kCtcssCount + 1> CtcssCaptions = {
    "",
    "67.0",  "69.3",  "71.9",  "74.4",  "77.0",  "79.7",  "82.5",  "85.4",  "88.5",  "91.5",
    "94.8",  "97.4",  "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
    "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
    "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1",
};

int DtmfKeyIndexOf(char16_t c) {
    // Only a to d are folded, so 'b' is found as 'B' at index 8.
    const char16_t upper = (c >= u'a' && c <= u'd') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    for (int k = 1; k <= kDtmfKeyCount; ++k)
        if (upper == static_cast<char16_t>(DtmfKeyChars[k])) return k;
    return 0;
}

std::optional<ResolvedTone> ResolveSelection(int dtmf_key_index, int type_tone, QStringView free_tone_text) {
    ResolvedTone tone;
    // KeypadClick leaves TypeTone as it was, so a valid key has to return before type_tone is
    // looked at.
    if (dtmf_key_index >= 1 && dtmf_key_index <= kDtmfKeyCount) {
        tone.f_min = DtmfPairs[dtmf_key_index].low;
        tone.f_min_bis = DtmfPairs[dtmf_key_index].high;
        return tone;
    }
    if (type_tone == 0) {
        const std::optional<double> value = ParseFreeTone(free_tone_text);
        if (!value) return std::nullopt;
        tone.f_min = *value;
    } else if (type_tone == kToneBurst) {
        tone.f_min = 1750.0;
    } else if (type_tone >= 1 && type_tone <= kCtcssCount) {
        tone.f_min = CtcssFrequencies[type_tone];
    }
    // A type_tone outside the known values, such as 51, arrives here with both frequencies still
    // 0.0, which differs from the empty result.
    return tone;
}
