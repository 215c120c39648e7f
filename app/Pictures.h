#pragma once
// The program's pictures: the two LED images, the window icon and the glyph of the stop button.
#include <QIcon>
#include <QPixmap>

class QStyle;

// 15 x 15 LED, dark red when unlit, bright red when lit; the corners are transparent.
QPixmap ledPicture(bool lit);
// The window icon in every size from 16 to 64 pixels.
QIcon appIcon();
// An abort glyph from the style, or the nearest one it has.
QIcon abortIcon(QStyle* style);
