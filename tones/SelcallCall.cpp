/*
 * Checks the digits of a call and turns them into tones, one per digit. selcallTones relies on
 * selcallDigitsProblem having passed, since it indexes the tone table with each character
 * unchecked.
 */
#include "tones/SelcallCall.h"

QString selcallDigitsProblem(QStringView digits) {
    if (digits.isEmpty()) return QStringLiteral("no digits given");
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return QStringLiteral("'%1' is not a digit 0-9").arg(c.unicode() < 0x20 ? QChar(u'?') : c);
    if (digits.size() > kSelcallMaxDigits)
        return QStringLiteral("%1 digits, a call has at most %2").arg(digits.size()).arg(kSelcallMaxDigits);
    return {};
}

std::vector<SelcallTone> selcallTones(const SelcallStandard& standard, QStringView digits, std::int32_t preambleMs) {
    std::vector<SelcallTone> tones;
    tones.reserve(static_cast<std::size_t>(digits.size()));
    // The null character equals no digit, so tones.back() is not reached while the list is empty.
    QChar previous;
    for (QChar c : digits) {
        // Only the digit itself is compared: 22222 repeats every other tone, never two repeats in a row.
        const bool repeat = c == previous && tones.back().symbol != 'R';
        const int digit = c.unicode() - u'0';
        tones.push_back(repeat ? SelcallTone{standard.repeatHz, standard.toneMs, 'R'}
                               : SelcallTone{standard.digitHz[static_cast<std::size_t>(digit)], standard.toneMs,
                                             static_cast<char>(c.unicode())});
        // Kept even when R was sent: in 222 the third 2 compares equal but follows an R, so it
        // gets its own tone.
        previous = c;
    }
    if (!tones.empty()) tones.front().durationMs += preambleMs;
    return tones;
}
