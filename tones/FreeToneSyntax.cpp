/*
 * Reads a typed frequency by scanning it by hand from left to right: spaces, sign, digits, point,
 * exponent. The pieces are collected into an ASCII string that std::from_chars converts, and the
 * value must then pass the oscillator's phaseStep. Text that does not fit gives an empty optional.
 */
#include "tones/FreeToneSyntax.h"

#include "audio/Oscillator.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {
bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The largest correction factor the correction box holds (+50 per mille).
constexpr long double kMaxCorrection = 1.05L;
} // namespace

std::optional<double> parseFreeTone(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // Empty text, spaces alone and a bare sign are refused here, while a lone point goes on and
    // reads as 0.
    if (i == n) return std::nullopt;

    // Rebuild the number in a form std::from_chars reads (locale-independent).
    std::string digits;
    bool anyDigit = false;
    while (i < n && isDigit(text[i])) digits += static_cast<char>(text[i++].unicode()), anyDigit = true;
    std::string fraction;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) fraction += static_cast<char>(text[i++].unicode()), anyDigit = true;
    }
    std::string exponent;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) exponent += static_cast<char>(text[i++].unicode());
        const qsizetype firstDigit = i;
        while (i < n && isDigit(text[i])) exponent += static_cast<char>(text[i++].unicode());
        if (i == firstDigit) return std::nullopt;
    }
    if (i != n) return std::nullopt;

    if (!anyDigit) return negative ? -0.0 : 0.0; // a mantissa without digits is 0
    // Both sides of the point get at least one digit: ".5e3" becomes "0.5e3" and "5." becomes
    // "5.0". The sign stays out because from_chars accepts no leading plus.
    std::string number = (digits.empty() ? "0" : digits) + "." + (fraction.empty() ? "0" : fraction);
    if (!exponent.empty()) number += "e" + exponent;

    long double value = 0.0L;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is refused below.
        const bool tiny = !exponent.empty() && exponent[0] == '-';
        if (!tiny) return std::nullopt;
        value = 0.0L;
    } else if (ec != std::errc() || end != number.data() + number.size()) {
        return std::nullopt;
    }
    const double result = static_cast<double>(negative ? -value : value);
    // Where long double is wider than double, 1e400 converts above but is infinite as a double.
    if (!std::isfinite(result)) return std::nullopt;
    // The magnitude is tested, so a negative frequency has the same limit as a positive one.
    if (!phaseStep(std::fabs(result), kMaxCorrection)) return std::nullopt;
    return result;
}
