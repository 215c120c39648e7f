#pragma once
// A group of controls that takes one Tab stop: the keypad, the CTCSS grid and the preset boxes. The arrow
// keys move the focus inside it as a grid (Home and End to its first and last control); Tab and Shift+Tab
// leave it (MainWindow::focusNextPrevChild asks entry() where to come in). The control last moved to or
// clicked is the one Tab comes back to; before that, the first one coming forward and the last one coming
// back.
#include <QObject>

#include <vector>

class QWidget;

class ButtonGrid : public QObject {
    Q_OBJECT
  public:
    // Controls row by row, `columns` to a row.
    ButtonGrid(std::vector<QWidget*> controls, int columns, QObject* parent);

    bool contains(const QWidget* widget) const;
    // Where Tab (forward) or Shift+Tab (back) enters the group; null when none of it can take the focus.
    QWidget* entry(bool forward) const;
    // The control that Tab comes back to from now on.
    void setCurrent(QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int indexOf(const QObject* widget) const;
    void moveFocus(int from, int rowStep, int columnStep, bool toEnd = false);

    std::vector<QWidget*> controls_;
    int columns_;
    int current_ = -1;
};
