/*
 * Tells screen readers about three kinds of widget through adapters that stand between Qt's
 * accessibility layer and the live control. install() registers factory(), which picks the adapter
 * by class name when Qt asks for a widget's interface. The adapters keep no copy of the value or
 * state: each query reads the widget, and each change goes through the widget's own setters or
 * click(), so its usual signals follow.
 */
#include "app/Accessibility.h"

#include "app/SpinEdit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QSlider>

namespace {

// A SpinEdit: a spin button whose value is the number its text reads as, in the range it is brought into.
class SpinEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit SpinEditAccessible(SpinEdit* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}
    SpinEdit* spin() const { return static_cast<SpinEdit*>(widget()); }

    // Qt reaches the value functions below only through this call. The cast matters because the
    // value interface is a second base class, at another address than the object's first base.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return spin()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The base class knows only general widget state, so whether the text can be typed over is
        // added here.
        s.editable = !spin()->isReadOnly();
        return s;
    }
    QVariant currentValue() const override { return spin()->value(); }
    void setCurrentValue(const QVariant& value) override { spin()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return spin()->maxValue(); }
    QVariant minimumValue() const override { return spin()->minValue(); }
    QVariant minimumStepSize() const override { return spin()->increment(); }
};

// A check box of a set of which one at most is ticked: a radio button to a screen reader.
class ExclusiveCheckAccessible : public QAccessibleWidget {
  public:
    explicit ExclusiveCheckAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    // The base state says nothing of ticks, so without these two flags a reader would announce the
    // choice but not whether it is made.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // Press and toggle both go through click(), so the button's handlers run as they do for the
    // mouse, and a disabled button ignores them. Other names, such as setting the focus, are left
    // to the base class.
    void doAction(const QString& name) override {
        if (name == pressAction() || name == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A level bar: position p shows as -p dB.
class LevelBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit LevelBarAccessible(QSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        // The sign is turned for the reader: position 6 reads "-6 dB" and position 0 reads "0 dB".
        if (t == QAccessible::Value) return QString::number(-slider()->value()) + QStringLiteral(" dB");
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return -slider()->value(); }
    // The inverse of currentValue(): a reader that sets -12 moves the bar to position 12.
    void setCurrentValue(const QVariant& value) override { slider()->setValue(-value.toInt()); }
    // Negating swaps the ends of the range: a slider from 0 to 25 has a greatest value of 0 and a
    // least value of -25.
    QVariant maximumValue() const override { return -slider()->minimum(); }
    QVariant minimumValue() const override { return -slider()->maximum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }
};

// Returning null passes the object on to Qt's other factories. The static casts rest on the class
// name alone, so a name tested here must belong to the type it is cast to.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("SpinEdit")) return new SpinEditAccessible(static_cast<SpinEdit*>(object));
    if (className == QLatin1String("ExclusiveCheckBox"))
        return new ExclusiveCheckAccessible(static_cast<QCheckBox*>(object));
    if (className == QLatin1String("LevelBar")) return new LevelBarAccessible(static_cast<QSlider*>(object));
    return nullptr;
}

} // namespace

namespace accessibility {

void install() {
    // The initialiser of a function's static runs once, so later calls to install() register
    // nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace accessibility
