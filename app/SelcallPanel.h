#pragma once
// The "Selective call" panel, shown in the place of the CTCSS grid: the five-tone standard, the call's
// digits, the preamble (the first tone held longer), what the call sends and a Send button. It only shows the session and passes the user's
// choices on, as the rest of the window does.
#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ToneSession;

class SelcallPanel : public QGroupBox {
    Q_OBJECT
public:
    SelcallPanel(ToneSession& session, QWidget* parent);

    QLineEdit* digitsEdit() const { return digitsEdit_; }
    QPushButton* closeButton() const { return closeButton_; }
    // The controls Tab visits, in order.
    QList<QWidget*> tabOrder() const;

signals:
    void closeRequested();

private:
    void showCall();           // the session's standard and digits, and the tones they make
    void showPlaying(); // Send or Stop, and whether there is a call to send

    ToneSession& session_;
    QPushButton* closeButton_ = nullptr;
    QComboBox* standardCombo_ = nullptr;
    QLineEdit* digitsEdit_ = nullptr;
    QSpinBox* preambleSpin_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QLabel* tonesLabel_ = nullptr;
};
