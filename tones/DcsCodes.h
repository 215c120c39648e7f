#pragma once
// DCS (digital coded squelch): the 104 standard codes and the 23-bit codeword each is sent as, in normal (N)
// or inverted (I) polarity, and the code as users write it ("023", "23", "023N", "754i").
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

inline constexpr int kDcsCodeCount = 104;
inline constexpr int kDcsCodewordBits = 23;
inline constexpr std::uint32_t kDcsCodewordMask = (1u << kDcsCodewordBits) - 1;

// The standard codes, each as the decimal number its three octal digits read (23 for "023"), ascending.
extern const std::array<int, kDcsCodeCount> kDcsCodes;

// Whether `code` (23 for "023") is one of the 104 standard codes.
bool isDcsCode(int code);

// The codeword of a standard code, bit 0 sent first; empty for any other code.
std::optional<std::uint32_t> dcsCodeword(int code, bool inverted);

// "023N", "754I": a code as messages show it.
QString dcsCodeText(int code, bool inverted);

// A code as the user typed it: one to three octal digits, then N (normal, the default) or I (inverted), in
// either case. `problem` is empty when the text is a standard code; otherwise it says everything wrong with it.
struct DcsCodeChoice {
    int code = 0;
    bool inverted = false;
    QString problem;
};
DcsCodeChoice parseDcsCode(QStringView text);
