/*
 * Turns a snapshot of the window's state into the lines of a settings file, in a fixed order.
 * Numbers and texts are written as the snapshot holds them, without range checks, since those are
 * made when the lines are read back. A key spelled here must match the reader's exactly, equals
 * sign included, or its value is lost on the next start.
 */
#include "settings/SettingsWriter.h"

#include "tones/DcsCodes.h"

namespace {
QString line(const char* key, const QString& value) {
    return QString::fromLatin1(key) + value;
}
// Passing a QString picks the overload above, so this does not call itself.
QString line(const char* key, int value) {
    return line(key, QString::number(value));
}
} // namespace

QStringList settingsLines(const SettingsSnapshot& s) {
    // The header has to stay free of an equals sign, because that is what makes the reader skip
    // it.
    QStringList lines{
        line("[Pelmora V", QString::fromLatin1(kAppVersion) + QStringLiteral(" DX]")),
        line("POSL=", s.left),
        line("POST=", s.top),
        line("POSH=", s.height),
        line("POSW=", s.width),
        line("FTONE=", s.freeToneText),
        line("LTONE=", s.toneLength),
        line("LSPACING=", s.spacing),
        line("LEFT=", s.leftOn ? 1 : 0),
        line("RIGHT=", s.rightOn ? 1 : 0),
        line("LLEVEL=", s.leftLevel),
        line("RLEVEL=", s.rightLevel),
        line("CORFAC=", s.correction),
    };
    if (s.selectedPreset > 0) lines.append(line("CBDTMF=", s.selectedPreset));
    // Index 0 is skipped so that n is both the array index and the number in the key: text "12" in
    // preset 3 gives "EDDTMF3=12".
    for (int n = 1; n <= 10; ++n)
        if (!s.presetTexts[n].isEmpty())
            lines.append(line("EDDTMF", QString::number(n) + u'=' + s.presetTexts[n]));
    // Keys newer than the presets: one line each, always written, after everything above, so that a
    // reader of the older files finds what it knows in its place.
    lines.append(line("DEVICE=", s.outputDevice));
    lines.append(line("PTT=", pttMethodText(s.keyingMethod)));
    lines.append(line("PTTLEAD=", s.keyLeadInMs));
    lines.append(line("PTTTAIL=", s.keyTailMs));
    lines.append(line("TXTIMEOUT=", s.keyTimeoutS));
    lines.append(line("SELCALL=", s.selcallStandard));
    lines.append(line("SELCALLCALL=", s.selcallCall));
    lines.append(line("SOFTEDGES=", s.softEdgeMs));
    lines.append(line("DCS=", dcsCodeText(s.dcsCode, s.dcsInverted)));
    // An empty language means the system's, and it is stored by leaving the line out.
    if (isSettingsLanguage(s.language)) lines.append(line("LANGUAGE=", s.language));
    lines.append(line("SUBTONE=", subToneSettingText(s.subTone)));
    lines.append(line("SUBTONELEVEL=", s.subToneLevelDb));
    lines.append(line("TURNOFF=", s.turnOff ? 1 : 0));
    lines.append(line("CWTEXT=", s.cwText));
    lines.append(line("CWWPM=", s.cwWpm));
    lines.append(line("CWPITCH=", s.cwPitchHz));
    lines.append(line("CWAUTO=", s.cwAutoMinutes));
    return lines;
}

// Shared by the writer and the reader, so both accept the same set. The comparison is
// case-sensitive: "EN" is refused.
bool isSettingsLanguage(const QString& language) {
    return language == QLatin1String("en") || language == QLatin1String("fr");
}
