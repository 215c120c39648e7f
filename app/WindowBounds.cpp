#include "app/WindowBounds.h"

#include <algorithm>

namespace {
// Enough of the title bar to grab the window with the mouse.
constexpr int kMinVisible = 40;
} // namespace

QRect frameOnScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary) {
    for (const QRect& screen : screens) {
        const QRect seen = screen.intersected(frame);
        // The top edge (title bar) must lie on this screen, and enough of it must show.
        if (seen.width() >= std::min(kMinVisible, frame.width()) && frame.top() >= screen.top() &&
            frame.top() <= screen.bottom() - std::min(kMinVisible, frame.height()) + 1)
            return frame;
    }
    if (primary.isEmpty()) return frame;
    QRect placed(frame.topLeft(),
                 QSize(std::min(frame.width(), primary.width()), std::min(frame.height(), primary.height())));
    placed.moveLeft(std::clamp(placed.left(), primary.left(), primary.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), primary.top(), primary.bottom() - placed.height() + 1));
    return placed;
}
