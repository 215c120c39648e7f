#pragma once
// The "Sub-tone" panel, shown in the place of the CTCSS grid: the CTCSS tone or DCS code that runs under every
// transmission, its level below the signal and the squelch-tail turn-off. It only shows the session and passes
// the user's choices on.
#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class ToneSession;

class SubTonePanel : public QGroupBox {
    Q_OBJECT
public:
    SubTonePanel(ToneSession& session, QWidget* parent);

    QPushButton* closeButton() const { return closeButton_; }
    QComboBox* subToneCombo() const { return subToneCombo_; }
    // The controls Tab visits, in order.
    QList<QWidget*> tabOrder() const;

signals:
    void closeRequested();

private:
    void showSubTone(); // the session's sub-tone, level and turn-off

    ToneSession& session_;
    QPushButton* closeButton_ = nullptr;
    QComboBox* subToneCombo_ = nullptr;
    QSpinBox* levelSpin_ = nullptr;
    QCheckBox* turnOffCheck_ = nullptr;
};
