#include "settings/SettingsReader.h"

#include "settings/SettingsNumber.h"

#include <algorithm>

namespace {
int Limited(std::optional<std::int32_t> number, int fallback, int low, int high) {
    return number ? std::clamp<int>(*number, low, high) : fallback;
}
} // namespace

void ApplySettingsLines(const QStringList& lines, SettingsTarget& target) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QStringView key = QStringView(line).first(equals + 1);
        const QString value = line.sliced(equals + 1);
        const auto number = [&] { return SettingsNumber(value); };

        if (key == u"POSL=") {
            if (const auto v = number()) target.SetWindowLeft(*v);
        } else if (key == u"POST=") {
            if (const auto v = number()) target.SetWindowTop(*v);
        } else if (key == u"POSH=") {
            if (const auto v = number()) target.SetWindowHeight(*v);
        } else if (key == u"POSW=") {
            if (const auto v = number()) target.SetWindowWidth(*v);
        } else if (key == u"FTONE=") {
            target.SetFreeToneText(value);
        } else if (key == u"LTONE=") {
            target.SetToneLength(Limited(number(), 500, 0, 2000));
        } else if (key == u"LSPACING=") {
            target.SetSpacing(Limited(number(), 0, 0, 2000));
        } else if (key == u"LEFT=") {
            if (value == u"0") target.UntickLeft();
        } else if (key == u"RIGHT=") {
            if (value == u"0") target.UntickRight();
        } else if (key == u"LLEVEL=") {
            target.SetLeftLevel(Limited(number(), 6, 0, 26));
        } else if (key == u"RLEVEL=") {
            target.SetRightLevel(Limited(number(), 6, 0, 26));
        } else if (key == u"CORFAC=") {
            target.SetCorrection(Limited(number(), 0, -50, 50));
        } else if (key == u"CBDTMF=") {
            const auto v = number();
            if (v && *v >= 1 && *v <= 10)
                target.TickPreset(*v);
            else
                target.SetSelectedPresetNone();
        }

        if (key.startsWith(u"EDDTMF")) {
            const auto n = SettingsNumber(key.sliced(6, key.size() - 7));
            if (n && *n >= 1 && *n <= 10) target.SetPresetText(*n, value);
        }
    }
}
