/*
 * A line edit with two step buttons laid over its right edge. The text is the only store of the
 * number: value() parses it anew at each call, so there is no second copy to keep in step. Buttons
 * and arrow keys meet in stepBy(), which reads the text, moves the number and writes it back
 * within the range, while typed text stays as it is until focusOutEvent().
 */
#include "app/SpinEdit.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {
constexpr int kButtonWidth = 15;

QToolButton* makeStepButton(QWidget* parent, Qt::ArrowType arrow, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    // Holding the button down repeats its clicked signal, and each one makes a further step.
    button->setAutoRepeat(true);
    // The button must not take the focus itself: that would count as leaving the box and apply the
    // range in the middle of stepping.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setAccessibleName(name);
    return button;
}
} // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QLineEdit(parent), up_(makeStepButton(this, Qt::UpArrow, tr("Up"))),
      down_(makeStepButton(this, Qt::DownArrow, tr("Down"))) {
    // Lifts QLineEdit's default limit of 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setTextMargins(0, 0, kButtonWidth, 0);
    // A press on a button takes the focus into the box, so that leaving it later applies the range.
    auto focusBox = [this] {
        if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    };
    connect(up_, &QToolButton::pressed, this, focusBox);
    connect(down_, &QToolButton::pressed, this, focusBox);
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    // A screen reader hears the new value (app/Accessibility.h makes the box a spin button).
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!QAccessible::isActive()) return;
        QAccessibleValueChangeEvent changed(this, value());
        QAccessible::updateAccessibility(&changed);
    });
}

// Reads sign, then prefix, then digits, so "-$1F" gives -31, while "$-1F" is refused.
std::optional<int> SpinEdit::parseInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digit after it, such as "-" or "0x", is not a number.
    if (i >= text.size()) return std::nullopt;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0) return std::nullopt;
        magnitude = magnitude * base + d;
        // The limit is one above the largest int, so that "-2147483648" passes; the same number
        // without the minus is refused below. Testing after each digit also keeps the product from
        // overflowing, however long the text.
        if (magnitude > 2147483648LL) return std::nullopt;
    }
    const long long v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

int SpinEdit::value() const {
    return parseInteger(text()).value_or(minValue_);
}

void SpinEdit::setValue(int v) {
    setText(QString::number(v));
}

int SpinEdit::clamped(int v) const {
    if (maxValue_ == minValue_) return v;
    return std::clamp(v, minValue_, maxValue_);
}

void SpinEdit::stepBy(int steps) {
    if (isReadOnly()) return;
    // Computed in 64 bits, so a step up from 2147483647 stays there instead of wrapping round.
    const long long target = static_cast<long long>(value()) + static_cast<long long>(steps) * increment_;
    const long long bounded =
        std::clamp<long long>(target, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setValue(clamped(static_cast<int>(bounded)));
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control leaves the box; switching windows or opening a menu does not.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    const int v = value();
    // Written only when the number changes, so "$1F" within the range stays as typed. Text that is
    // no number counts as the minimum and is also left alone.
    if (clamped(v) != v) setValue(clamped(v));
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const int top = 1;
    const int inner = height() - 2 * top;
    // An odd pixel goes to the lower button: a height of 25 leaves 23, split into 11 and 12.
    const int upHeight = inner / 2;
    const int left = width() - kButtonWidth - 1;
    up_->setGeometry(left, top, kButtonWidth, upHeight);
    down_->setGeometry(left, top + upHeight, kButtonWidth, inner - upHeight);
}
