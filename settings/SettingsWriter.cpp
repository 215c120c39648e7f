#include "settings/SettingsWriter.h"

namespace {
QString Line(const char* key, const QString& value) {
    return QString::fromLatin1(key) + value;
}
QString Line(const char* key, int value) {
    return Line(key, QString::number(value));
}
} // namespace

QStringList SettingsLines(const SettingsSnapshot& s) {
    QStringList lines{
        Line("[Pelmora V", QString::fromLatin1(AppVersion) + QStringLiteral(" DX]")),
        Line("POSL=", s.left),
        Line("POST=", s.top),
        Line("POSH=", s.height),
        Line("POSW=", s.width),
        Line("FTONE=", s.free_tone_text),
        Line("LTONE=", s.tone_length),
        Line("LSPACING=", s.spacing),
        Line("LEFT=", s.left_on ? 1 : 0),
        Line("RIGHT=", s.right_on ? 1 : 0),
        Line("LLEVEL=", s.left_level),
        Line("RLEVEL=", s.right_level),
        Line("CORFAC=", s.correction),
    };
    if (s.selected_preset > 0) lines.append(Line("CBDTMF=", s.selected_preset));
    for (int n = 1; n <= 10; ++n)
        if (!s.preset_texts[n].isEmpty())
            lines.append(Line("EDDTMF", QString::number(n) + u'=' + s.preset_texts[n]));
    return lines;
}
