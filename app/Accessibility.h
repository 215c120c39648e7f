#pragma once
// What screen readers are told beyond Qt's own: the number boxes (SpinEdit) are spin buttons with their
// value and range, the preset boxes are exclusive choices (radio buttons), and the level bars give the level
// as the window shows it (-6 dB, not a position of 6). Installed once, before the window's controls are
// first asked for.
#include <QCheckBox>
#include <QSlider>

namespace accessibility {

void install();

} // namespace accessibility

// A check box that behaves as one of a set of radio buttons (the presets). A class of its own, so that the
// accessible interface is chosen by its class name before Qt's own for check boxes.
class ExclusiveCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;
};

// A level bar: its accessible value is minus its position, in dB.
class LevelBar : public QSlider {
    Q_OBJECT
  public:
    using QSlider::QSlider;
};
