/*
 * Turns each settings line into at most one setter call on the target: the line is split at its
 * first equals sign, the key picks a branch, and the value passes that branch's number check or
 * parser before the setter is called. Nothing is remembered between lines, so a repeated key is
 * applied again and a later refused value leaves the earlier accepted one standing. Older number
 * keys are forced into range or given a fallback, while newer ones are dropped when out of range.
 */
#include "settings/SettingsReader.h"

#include "audio/SoftEdges.h"
#include "audio/SubToneMix.h"
#include "settings/SettingsNumber.h"
#include "settings/SettingsWriter.h"
#include "tones/DcsCodes.h"
#include "tones/MorseCode.h"
#include "tones/SelcallCall.h"

#include <algorithm>

namespace {
// The fallback serves only a missing number; one that was read is pulled to the nearer bound. With
// 500, 0 and 2000, a value of 5000 becomes 2000, -3 becomes 0, and an unreadable one becomes 500.
int limited(std::optional<std::int32_t> number, int fallback, int low, int high) {
    return number ? std::clamp<int>(*number, low, high) : fallback;
}

// Newer keys are not limited: a value out of range, or not a number, leaves the current one.
std::optional<int> inRange(std::optional<std::int32_t> number, int low, int high) {
    // Both bounds are accepted: with 0 and 2000, 2000 passes and 2001 gives nullopt.
    if (number && *number >= low && *number <= high) return *number;
    return std::nullopt;
}
} // namespace

void applySettingsLines(const QStringList& lines, SettingsTarget& target) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        // indexOf gives -1 when there is no equals sign, so this one test also keeps the first and
        // sliced calls below within the line.
        if (equals <= 0) continue;
        // The key keeps its equals sign, and later ones stay in the value: "FTONE=a=b" gives
        // "FTONE=" and "a=b". The view points into line, so it must not outlive this pass of the
        // loop.
        const QStringView key = QStringView(line).first(equals + 1);
        const QString value = line.sliced(equals + 1);
        // Called only by the branches that want a number, so text values are never converted.
        const auto number = [&] { return settingsNumber(value); };

        if (key == u"POSL=") {
            if (const auto v = number()) target.setWindowLeft(*v);
        } else if (key == u"POST=") {
            if (const auto v = number()) target.setWindowTop(*v);
        } else if (key == u"POSH=") {
            if (const auto v = number()) target.setWindowHeight(*v);
        } else if (key == u"POSW=") {
            if (const auto v = number()) target.setWindowWidth(*v);
        } else if (key == u"FTONE=") {
            target.setFreeToneText(value);
        } else if (key == u"LTONE=") {
            target.setToneLength(limited(number(), 500, 0, 2000));
        } else if (key == u"LSPACING=") {
            target.setSpacing(limited(number(), 0, 0, 2000));
        } else if (key == u"LEFT=") {
            // There is no way to tick from here: LEFT=0 followed by LEFT=1 leaves the box
            // unticked.
            if (value == u"0") target.untickLeft();
        } else if (key == u"RIGHT=") {
            if (value == u"0") target.untickRight();
        } else if (key == u"LLEVEL=") {
            target.setLeftLevel(limited(number(), 6, 0, 26));
        } else if (key == u"RLEVEL=") {
            target.setRightLevel(limited(number(), 6, 0, 26));
        } else if (key == u"CORFAC=") {
            target.setCorrection(limited(number(), 0, -50, 50));
        } else if (key == u"CBDTMF=") {
            const auto v = number();
            // Unlike the other checked keys, a bad number here still acts: CBDTMF=11 clears the
            // selection instead of leaving it.
            if (v && *v >= 1 && *v <= 10)
                target.tickPreset(*v);
            else
                target.setSelectedPresetNone();
        } else if (key == u"DEVICE=") {
            target.setOutputDevice(value);
        } else if (key == u"PTT=") {
            if (const auto method = parsePttMethod(value)) target.setKeyingMethod(*method);
        } else if (key == u"PTTLEAD=") {
            if (const auto v = inRange(number(), 0, 2000)) target.setKeyLeadIn(*v);
        } else if (key == u"PTTTAIL=") {
            if (const auto v = inRange(number(), 0, 2000)) target.setKeyTail(*v);
        } else if (key == u"TXTIMEOUT=") {
            if (const auto v = inRange(number(), 0, 86400)) target.setKeyTimeout(*v);
        } else if (key == u"SELCALL=") {
            if (const SelcallStandard* standard = selcallStandardNamed(value)) target.setSelcallStandard(*standard);
        } else if (key == u"SELCALLCALL=") {
            // An empty call is accepted before the digits are looked at; otherwise an empty
            // problem text means the digits are good.
            if (value.isEmpty() || selcallDigitsProblem(value).isEmpty()) target.setSelcallCall(value);
        } else if (key == u"SOFTEDGES=") {
            if (const auto v = inRange(number(), 0, kMaxSoftEdgeMs)) target.setSoftEdges(*v);
        } else if (key == u"DCS=") {
            if (const DcsCodeChoice dcs = parseDcsCode(value); dcs.problem.isEmpty())
                target.setDcsCode(dcs.code, dcs.inverted);
        } else if (key == u"LANGUAGE=") {
            if (isSettingsLanguage(value)) target.setLanguage(value);
        } else if (key == u"SUBTONE=") {
            if (const auto setting = parseSubToneSetting(value)) target.setSubTone(*setting);
        } else if (key == u"SUBTONELEVEL=") {
            if (const auto v = inRange(number(), kMinSubToneLevelDb, kMaxSubToneLevelDb)) target.setSubToneLevel(*v);
        } else if (key == u"TURNOFF=") {
            if (value == u"0" || value == u"1") target.setTurnOff(value == u"1");
        } else if (key == u"CWTEXT=") {
            if (isMorseText(value)) target.setCwText(value);
        } else if (key == u"CWWPM=") {
            if (const auto v = inRange(number(), kMinCwWpm, kMaxCwWpm)) target.setCwWpm(*v);
        } else if (key == u"CWPITCH=") {
            if (const auto v = inRange(number(), kMinCwPitchHz, kMaxCwPitchHz)) target.setCwPitch(*v);
        } else if (key == u"CWAUTO=") {
            if (const auto v = inRange(number(), 0, kMaxCwAutoMinutes)) target.setCwAuto(*v);
        }

        if (key.startsWith(u"EDDTMF")) {
            // The 7 is the six letters plus the equals sign: "EDDTMF10=" has 9 characters, so 2
            // are taken from position 6, "10". A bare "EDDTMF=" gives a length of 0, which is
            // still a valid slice.
            const auto n = settingsNumber(key.sliced(6, key.size() - 7));
            if (n && *n >= 1 && *n <= 10) target.setPresetText(*n, value);
        }
    }
}
