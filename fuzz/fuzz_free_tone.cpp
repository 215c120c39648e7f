// Any text in the free-tone edit: the parser must neither crash nor return a value the oscillator
// cannot use. The input is tried both as UTF-8 and as raw UTF-16 code units (lone surrogates included).
#include "control/FreeToneSyntax.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
void Check(QStringView text) {
    if (const auto f = ParseFreeTone(text))
        if (!std::isfinite(*f)) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::vector<char16_t> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    Check(QStringView(units.data(), static_cast<qsizetype>(units.size())));
    return 0;
}
