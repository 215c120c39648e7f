#include "app/WindowBounds.h"

#include <algorithm>

namespace {
qint64 area(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }
} // namespace

// A frame that lies wholly on one screen stays as it is. Any other is brought wholly onto the screen that
// shows most of it (the primary screen when none shows any), made smaller first when it is larger than that
// screen: at a scale factor of 2 a window saved on a larger screen would otherwise run off this one.
QRect frameOnScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary) {
    const QRect* best = nullptr;
    for (const QRect& screen : screens) {
        if (screen.contains(frame)) return frame;
        if (area(screen.intersected(frame)) > 0 && (!best || area(screen.intersected(frame)) > area(best->intersected(frame))))
            best = &screen;
    }
    const QRect target = best ? *best : primary;
    if (target.isEmpty()) return frame;
    QRect placed(frame.topLeft(),
                 QSize(std::min(frame.width(), target.width()), std::min(frame.height(), target.height())));
    placed.moveLeft(std::clamp(placed.left(), target.left(), target.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), target.top(), target.bottom() - placed.height() + 1));
    return placed;
}
