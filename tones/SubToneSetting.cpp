/*
 * Converts a sub-tone between its text and its setting. Parsing tries a CTCSS frequency first,
 * then a DCS code, so a number that could be either is taken as a frequency.
 */
#include "tones/SubToneSetting.h"

#include "tones/DcsCodes.h"
#include "tones/ToneCatalogue.h"

#include <QRegularExpression>

#include <cmath>

int ctcssNumberOfFrequency(QStringView text) {
    // The catalogue's frequencies are to 0.1 Hz: a second decimal other than 0 names none of them.
    static const QRegularExpression frequency(QStringLiteral("^([0-9]{1,4})(?:\\.([0-9])0*)?$"));
    const QRegularExpressionMatch match = frequency.match(text.toString());
    if (!match.hasMatch()) return 0;
    // Compared in whole tenths, "88.5" and "88.50" both being 885; rounding the table's value
    // absorbs any floating-point error in the product.
    const int tenths = match.captured(1).toInt() * 10 + (match.hasCaptured(2) ? match.captured(2).toInt() : 0);
    for (int n = 1; n <= kCtcssCount; ++n)
        if (std::lround(kCtcssFrequencies[n] * 10) == tenths) return n;
    return 0;
}

QString subToneSettingText(const SubToneSetting& setting) {
    // A CTCSS number in range takes precedence should a DCS code be set too.
    if (setting.ctcssNumber >= 1 && setting.ctcssNumber <= kCtcssCount)
        return QString::fromLatin1(kCtcssCaptions[setting.ctcssNumber]);
    if (setting.dcsCode != 0) return dcsCodeText(setting.dcsCode, setting.dcsInverted);
    return {};
}

std::optional<SubToneSetting> parseSubToneSetting(QStringView text) {
    SubToneSetting setting;
    if (text.isEmpty()) return setting;
    if (const int number = ctcssNumberOfFrequency(text); number != 0) {
        setting.ctcssNumber = number;
        return setting;
    }
    const DcsCodeChoice dcs = parseDcsCode(text);
    if (!dcs.problem.isEmpty()) return std::nullopt;
    setting.dcsCode = dcs.code;
    setting.dcsInverted = dcs.inverted;
    return setting;
}
