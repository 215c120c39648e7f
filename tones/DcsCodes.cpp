#include "tones/DcsCodes.h"

#include <QStringList>

#include <algorithm>

// The codeword, as DCS receivers expect it and as published descriptions of DCS lay it out: 23 bits sent
// least significant bit first at 134.4 bit/s, over and over. Bits 0-8 hold the code's three octal digits
// (bit 0 the low bit of the last digit), bits 9-11 the fixed bits 100 (bit 11 set), bits 12-22 the 11 check bits
// of the (23,12) Golay code with the generator polynomial x^11 + x^10 + x^6 + x^5 + x^4 + x^2 + 1 (0xC75) over
// those 12 data bits. This reproduces the published vector 023 N = 0x763813. Inverted polarity sends every bit
// complemented; as the Golay code is cyclic and holds the all-ones word, an inverted codeword is a rotation of
// another code's normal one (023 I is 047 N, from another bit on), which is why receivers know only pairs.
const std::array<int, kDcsCodeCount> kDcsCodes = {
    23,  25,  26,  31,  32,  36,  43,  47,  51,  53,  54,  65,  71,  72,  73,  74,  114, 115, 116, 122, 125,
    131, 132, 134, 143, 145, 152, 155, 156, 162, 165, 172, 174, 205, 212, 223, 225, 226, 243, 244, 245, 246,
    251, 252, 255, 261, 263, 265, 266, 271, 274, 306, 311, 315, 325, 331, 332, 343, 346, 351, 356, 364, 365,
    371, 411, 412, 413, 423, 431, 432, 445, 446, 452, 454, 455, 462, 464, 465, 466, 503, 506, 516, 523, 526,
    532, 546, 565, 606, 612, 624, 627, 631, 632, 654, 662, 664, 703, 712, 723, 731, 732, 734, 743, 754,
};

namespace {
constexpr std::uint32_t kGolayGenerator = 0xC75;
constexpr std::uint32_t kFixedBits = 0x800; // bits 9-11: 100

// The 11 check bits: the 12 data bits times x^11, modulo the generator polynomial.
std::uint32_t golayCheckBits(std::uint32_t data) {
    std::uint32_t remainder = data << 11;
    for (int bit = 22; bit >= 11; --bit)
        if (remainder & (1u << bit)) remainder ^= kGolayGenerator << (bit - 11);
    return remainder;
}

// 23 -> 0o23: the code's decimal digits read as octal ones.
std::uint32_t octalValue(int code) {
    return static_cast<std::uint32_t>((code / 100) * 64 + (code / 10 % 10) * 8 + code % 10);
}
} // namespace

bool isDcsCode(int code) { return std::binary_search(kDcsCodes.begin(), kDcsCodes.end(), code); }

std::optional<std::uint32_t> dcsCodeword(int code, bool inverted) {
    if (!isDcsCode(code)) return std::nullopt;
    const std::uint32_t data = kFixedBits | octalValue(code);
    const std::uint32_t codeword = golayCheckBits(data) << 12 | data;
    return inverted ? ~codeword & kDcsCodewordMask : codeword;
}

QString dcsCodeText(int code, bool inverted) {
    return QStringLiteral("%1%2").arg(code, 3, 10, QChar(u'0')).arg(QChar(inverted ? u'I' : u'N'));
}

DcsCodeChoice parseDcsCode(QStringView text) {
    DcsCodeChoice choice;
    if (text.isEmpty()) {
        choice.problem = QStringLiteral("no code given");
        return choice;
    }
    const auto shown = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u'?') : c; };
    QStringList problems;
    QString polarityProblem;
    QStringView digits = text;
    if (const QChar last = text.back(); last.isLetter()) {
        digits.chop(1);
        if (last == u'I' || last == u'i') choice.inverted = true;
        else if (last != u'N' && last != u'n') polarityProblem = QStringLiteral("'%1' is not a polarity (N or I)").arg(shown(last));
    }
    if (digits.isEmpty()) problems += QStringLiteral("no code digits");
    if (digits.size() > 3) problems += QStringLiteral("more than three digits");
    for (QChar c : digits) {
        if (c < u'0' || c > u'7') {
            problems += QStringLiteral("'%1' is not an octal digit 0-7").arg(shown(c));
            break;
        }
    }
    if (problems.isEmpty()) {
        choice.code = digits.toInt();
        if (!isDcsCode(choice.code))
            problems += QStringLiteral("%1 is not one of the %2 standard DCS codes")
                            .arg(choice.code, 3, 10, QChar(u'0'))
                            .arg(kDcsCodeCount);
    }
    if (!polarityProblem.isEmpty()) problems += polarityProblem;
    if (!problems.isEmpty()) {
        choice = DcsCodeChoice{};
        choice.problem = problems.join(QStringLiteral("; "));
    }
    return choice;
}
