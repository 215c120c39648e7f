#pragma once
// A one-line number box with up/down buttons. Unlike QSpinBox it takes any text: the value is the text
// read as an integer (the minimum when it is none), and the text is brought into range only when the
// focus moves to another control. Every change of the text, typed or set from code, emits textChanged once.
#include <QLineEdit>

#include <optional>

class QToolButton;

class SpinEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int minValue() const { return minValue_; }
    int maxValue() const { return maxValue_; }
    int increment() const { return increment_; }
    void setMinValue(int v) { minValue_ = v; }
    void setMaxValue(int v) { maxValue_ = v; }
    void setIncrement(int v) { increment_ = v; }

    // The text read as an integer, else the minimum.
    int value() const;
    // Writes the number as text; the range is not applied here.
    void setValue(int v);
    // The value moved by `steps` increments and brought into range, as the buttons and arrow keys do.
    void stepBy(int steps);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    // Leading blanks, an optional sign and decimal digits (or a hexadecimal number after "$" or "0x"),
    // nothing after them, within 32 bits.
    static std::optional<int> parseInteger(QStringView text);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Equal bounds mean "no range", as in the classic spin edit.
    int clamped(int v) const;

    QToolButton* up_;
    QToolButton* down_;
    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
};
