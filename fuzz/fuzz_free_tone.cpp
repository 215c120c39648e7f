// Any text in the free-tone edit: the parser must neither crash nor return a value the oscillator
// cannot use. The input is tried both as UTF-8 and as raw UTF-16 code units (lone surrogates included).
#include "tones/FreeToneSyntax.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
void check(QStringView text) {
    if (const auto f = parseFreeTone(text))
        if (!std::isfinite(*f)) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::vector<char16_t> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    check(QStringView(units.data(), static_cast<qsizetype>(units.size())));
    return 0;
}
