#pragma once
#include <QList>
#include <QRect>

// Where a window whose outer bounds are `frame` should go so that the user sees all of it: unchanged when
// it lies wholly on one of `screens` (available areas); otherwise moved wholly onto the screen that shows
// most of it, or onto `primary` when none shows any, keeping its size where it fits.
QRect frameOnScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary);
