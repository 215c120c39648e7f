#pragma once
#include <QList>
#include <QRect>

// Where a window whose outer bounds are `frame` should go so that the user can see it: unchanged when
// it overlaps one of `screens` (available areas) by a usable amount; otherwise moved onto `primary`,
// keeping its size where it fits.
QRect frameOnScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary);
