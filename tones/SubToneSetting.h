#pragma once
// The sub-tone as a user names it: none, one of the 50 CTCSS tones, or a DCS code with its polarity; and the
// text the settings file holds for it.
#include <QString>
#include <QStringView>

#include <optional>

struct SubToneSetting {
    int ctcssNumber = 0; // 1..50, or 0
    int dcsCode = 0;     // a standard DCS code (23 for 023), or 0
    bool dcsInverted = false;
    bool any() const { return ctcssNumber != 0 || dcsCode != 0; }
    friend bool operator==(const SubToneSetting&, const SubToneSetting&) = default;
};

// The CTCSS tone (1..50) whose frequency `text` names: digits with at most one decimal that is not zero
// ("88.5", "100", "100.0"); 0 when it names none.
int ctcssNumberOfFrequency(QStringView text);

// "" for none, the CTCSS tone's frequency as the grid shows it ("88.5"), or the DCS code ("023N", "754I").
QString subToneSettingText(const SubToneSetting& setting);

// The reverse: an empty text is none; a CTCSS frequency, or a DCS code as parseDcsCode reads it. Empty when the
// text is neither.
std::optional<SubToneSetting> parseSubToneSetting(QStringView text);
