#pragma once
#include <QStringView>

#include <optional>

// The free tone's number syntax: leading spaces, an optional sign, a mantissa of digits with an
// optional point and more digits (either run may be empty), an optional exponent (E or e, optional
// sign, at least one digit), and nothing after. The point is the decimal separator whatever the
// locale. Empty when the text does not parse, or when the value is too large in magnitude for the
// oscillator to form a phase step at any correction the correction box allows.
std::optional<double> parseFreeTone(QStringView text);
