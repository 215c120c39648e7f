#include "tones/SelcallStandards.h"

#include <QString>

// Where the tables come from, as published lists of the standards disagree in places:
// - CCIR1/CCIR2, EEA (CCIR's digits and repeat, 40 ms) and EIA: the tables reproduced alike in the Wikipedia
//   article "CCIR (selcall)", the Zetron Model 15 manual's five-tone table and MPT 1316 (as quoted in
//   "Radio-Frequency" handbooks, table "5-tone codes").
// - ZVEI1: the same three sources (digits 2400, 1060 ... 2200 Hz, repeat 2600 Hz).
// - DZVEI ("depressed" ZVEI, kept below the 2600-2900 Hz voting tones): every ZVEI1 tone one step down the
//   same ladder, so 1 is 970 Hz, 0 is 2200 Hz and the repeat 2400 Hz. One UK list gives 810 Hz for its
//   repeat; multimon-ng's decoder and the ladder both say 2400 Hz, which we follow.
// - ZVEI2 and ZVEI3: no published list we found gives them whole; some decoders give ZVEI3 the DZVEI digits,
//   others ZVEI1's. We follow multimon-ng's decoders (a free decoder users can check a call with): ZVEI1's
//   digits, repeat 970 Hz, for both; ZVEI2 and ZVEI3 differ only in tones a call of digits never uses.
// - PZVEI: ZVEI1's tones at 100 ms. multimon-ng's PZVEI decoder agrees on 1-9 but knows no tone for 0 nor
//   for the repeat: a digit scheme without a 0 cannot be meant, so ZVEI1's 2400 Hz and 2600 Hz are kept.
// - CCITT: MPT 1316's table for 0-7 (0 400 Hz, 1 697 Hz ... 7 1477 Hz, 6 being 1335 Hz, not DTMF's 1336 Hz).
//   8 (1633 Hz), 9 (1800 Hz) and the repeat (2400 Hz) have no published source we could find and no decoder
//   here to check them against: unverified, to be confirmed against the CCITT document.
const std::array<SelcallStandard, kSelcallStandardCount> kSelcallStandards = {{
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
}};

const SelcallStandard* selcallStandardNamed(QStringView name) {
    for (const SelcallStandard& standard : kSelcallStandards)
        if (name.compare(QLatin1StringView(standard.name), Qt::CaseInsensitive) == 0) return &standard;
    return nullptr;
}

QString selcallStandardNames() {
    QString names;
    for (const SelcallStandard& standard : kSelcallStandards)
        names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1StringView(standard.name);
    return names;
}
