#pragma once
#include <cstdint>

// The short English text of a multimedia error code. Callers holding a 32-bit result pass its low
// 16 bits. The text is a constant that lives as long as the program.
const char* deviceErrorText(std::uint16_t code);
