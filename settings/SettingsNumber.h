#pragma once
// Integers as the settings file holds them.
#include <QStringView>

#include <cstdint>
#include <optional>

// Reads a 32-bit signed integer the way the classic Pascal StrToInt does:
//   - leading spaces (U+0020 only; a tab or any other blank is an ordinary character, hence bad);
//   - an optional "+" or "-";
//   - either decimal digits 0-9, or a hexadecimal number after "$", "0x" or "0X" (digits 0-9, a-f, A-F);
//   - nothing after the digits (no trailing blanks).
// Decimal values must lie in -2147483648..2147483647. A hexadecimal number may use all 32 bits and is
// read as their two's-complement value ("$FFFFFFFF" is -1, "$80000000" is -2147483648); a "-" before it
// negates that value modulo 2^32. More than 32 bits of hexadecimal is bad. Empty when the text is bad.
std::optional<std::int32_t> settingsNumber(QStringView text);
