/*
 * Supplies the window's colours and the arithmetic that judges whether text can be read on them.
 * The panel, level and scale colours are fixed pairs picked by a dark flag, which isDark() can
 * derive from a palette. mutedText() is computed instead: it mixes two palette colours and checks
 * the result through contrastRatio(), which rests on relativeLuminance().
 */
#include "app/Colours.h"

#include <algorithm>
#include <cmath>

namespace colours {

// Equal lightness counts as a light palette.
bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

double relativeLuminance(const QColor& colour) {
    // Undoes the sRGB gamma of one channel from 0 to 1, because luminance may only be summed from
    // linear light. The straight part near black joins the power curve at 0.04045.
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21; two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor panelBackground(bool dark) { return dark ? QColor(28, 54, 84) : QColor(166, 202, 240); }
QColor panelText(bool dark) { return dark ? QColor(238, 242, 248) : QColor(0, 0, 0); }
QColor levelBackground(bool dark) { return dark ? QColor(56, 52, 22) : QColor(255, 255, 220); }
QColor levelText(bool dark) { return dark ? QColor(240, 238, 220) : QColor(0, 0, 0); }

// Takes the attenuation as a positive number: 5 is still red, 6 to 10 are amber, and from 11 on it
// is green.
QColor scaleColour(int attenuationDb, bool dark) {
    if (attenuationDb <= 5) return dark ? QColor(255, 138, 128) : QColor(176, 0, 0);
    if (attenuationDb <= 10) return dark ? QColor(240, 208, 80) : QColor(122, 92, 0);
    return dark ? QColor(128, 224, 128) : QColor(0, 128, 0);
}

QColor decibelColour(bool dark) { return dark ? QColor(128, 224, 128) : QColor(0, 128, 0); }

QColor mutedText(const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    // Two thirds of the way from the window's colour to the text's; the text itself if that reads too faintly.
    const QColor muted = QColor::fromRgbF(window.redF() + (text.redF() - window.redF()) * 0.67f,
                                          window.greenF() + (text.greenF() - window.greenF()) * 0.67f,
                                          window.blueF() + (text.blueF() - window.blueF()) * 0.67f);
    // Black on white mixes to a grey of 0.33 per channel, about 7.5:1, and is kept. A palette
    // whose text is already close to its window's colour falls back to the full text colour.
    return contrastRatio(muted, window) >= 4.5 ? muted : text;
}

QColor keyedBackground() { return QColor(0x8b, 0, 0); } // "darkred", as the indicator's style sheet names it

} // namespace colours
