#pragma once
// The five-tone selective call (selcall) standards: the tone of each digit 0-9, the repeat tone sent in
// place of a digit equal to the one before it, and the length of every tone of a call.
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

struct SelcallStandard {
    const char* name;                  // as users type it, in any case: "ZVEI1", "CCIR2", ...
    std::array<double, 10> digitHz;    // digitHz[d] is the tone of digit d
    double repeatHz;
    std::int32_t toneMs;
};

inline constexpr int kSelcallStandardCount = 10;
inline constexpr int kSelcallMaxDigits = 16;

extern const std::array<SelcallStandard, kSelcallStandardCount> kSelcallStandards;

// The standard of that name (case-insensitive), nullptr for any other text.
const SelcallStandard* selcallStandardNamed(QStringView name);

// "ZVEI1, ZVEI2, ..., CCITT": the names, for messages and help.
QString selcallStandardNames();
