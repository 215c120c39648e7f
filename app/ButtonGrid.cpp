/*
 * Steers the keyboard focus inside a group of controls. The constructor sets this object as an
 * event filter on each control, so eventFilter() sees keys and focus changes before the control
 * does and passes the arrow, Home and End keys to moveFocus(). They share current_, an index into
 * controls_ that is -1 until a control has been chosen; entry() reads it when Tab comes in. The
 * list is not changed after construction, so the index stays valid, and columns must be above zero
 * because moveFocus() divides by it.
 */
#include "app/ButtonGrid.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace {
bool canTakeFocus(const QWidget* widget) { return widget->isVisible() && widget->isEnabled(); }
} // namespace

ButtonGrid::ButtonGrid(std::vector<QWidget*> controls, int columns, QObject* parent)
    : QObject(parent), controls_(std::move(controls)), columns_(columns) {
    for (QWidget* w : controls_) w->installEventFilter(this);
}

bool ButtonGrid::contains(const QWidget* widget) const { return indexOf(widget) >= 0; }

int ButtonGrid::indexOf(const QObject* widget) const {
    const auto it = std::find(controls_.begin(), controls_.end(), widget);
    return it == controls_.end() ? -1 : static_cast<int>(it - controls_.begin());
}

QWidget* ButtonGrid::entry(bool forward) const {
    // A remembered control that is hidden or disabled is passed over but not forgotten: once it
    // can take the focus again, Tab returns to it.
    if (current_ >= 0 && canTakeFocus(controls_[current_])) return controls_[current_];
    if (forward) {
        for (QWidget* w : controls_)
            if (canTakeFocus(w)) return w;
    } else {
        for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
            if (canTakeFocus(*it)) return *it;
    }
    return nullptr;
}

void ButtonGrid::setCurrent(QWidget* widget) {
    const int index = indexOf(widget);
    if (index >= 0) current_ = index;
}

// Moves within the grid without wrapping. With 25 controls in 10 columns, Right from 9 gives
// column 10 and is refused, and Down from 17 gives 2 * 10 + 7 = 27, past the end, so the focus
// stays. With toEnd only the sign of rowStep counts.
void ButtonGrid::moveFocus(int from, int rowStep, int columnStep, bool toEnd) {
    const int count = static_cast<int>(controls_.size());
    int target = from;
    if (toEnd) {
        target = rowStep < 0 ? 0 : count - 1;
    } else {
        const int row = from / columns_ + rowStep;
        const int column = from % columns_ + columnStep;
        if (row < 0 || column < 0 || column >= columns_) return;
        target = row * columns_ + column;
        if (target >= count) return;
    }
    // A target that cannot take the focus ends the move; the search does not go on to the next
    // control.
    if (target == from || !canTakeFocus(controls_[target])) return;
    current_ = target;
    controls_[target]->setFocus(Qt::OtherFocusReason);
}

bool ButtonGrid::eventFilter(QObject* watched, QEvent* event) {
    const int index = indexOf(watched);
    if (index < 0) return false;
    if (event->type() == QEvent::FocusIn) {
        // A click or an arrow key makes it the one Tab comes back to; Tab itself leaves that as it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) current_ = index;
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys on the number pad carry the keypad modifier, so it is masked out. With Shift,
    // Ctrl or Alt held, the key is left to the control.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // True is returned even when the focus could not move, so at the grid's edge the control does
    // not act on the arrow key itself.
    switch (key->key()) {
    case Qt::Key_Left: moveFocus(index, 0, -1); return true;
    case Qt::Key_Right: moveFocus(index, 0, 1); return true;
    case Qt::Key_Up: moveFocus(index, -1, 0); return true;
    case Qt::Key_Down: moveFocus(index, 1, 0); return true;
    case Qt::Key_Home: moveFocus(index, -1, 0, true); return true;
    case Qt::Key_End: moveFocus(index, 1, 0, true); return true;
    default: return false;
    }
}
