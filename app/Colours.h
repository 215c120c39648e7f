#pragma once
// The window's colours, taken from the desktop's palette: text, fields and buttons are the palette's own;
// the coloured panels (the sky-blue keypad, CTCSS grid and recorder, the pale-yellow level group) keep
// their look on a light palette and take a dark variant on a dark one. Every text colour chosen here keeps
// a contrast of at least 4.5:1 (WCAG AA) against what lies behind it.
#include <QColor>
#include <QPalette>

namespace colours {

// A palette is dark when its window colour is darker than its text.
bool isDark(const QPalette& palette);

// WCAG 2 relative luminance of an sRGB colour, and the contrast ratio of two colours (1 to 21).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// The sky-blue panels and the text on them.
QColor panelBackground(bool dark);
QColor panelText(bool dark);
// The pale-yellow level group and the text on it.
QColor levelBackground(bool dark);
QColor levelText(bool dark);
// The level scale: 0 and -5 in red, -10 in amber, the rest in green, each readable on the level group.
QColor scaleColour(int attenuationDb, bool dark);
// The " dB " caption under the scale.
QColor decibelColour(bool dark);
// The TX indicator while the transmitter is not keyed: a muted version of the text that still reads
// at 4.5:1 on the window; while keyed, white on a red that does too.
QColor mutedText(const QPalette& palette);
QColor keyedBackground();

} // namespace colours
