#pragma once
// The "CW identification" panel, shown in the place of the CTCSS grid: the identification's text, speed, pitch,
// how often it follows a transmission by itself, and Send. It only shows the session and passes the user's
// choices on; the automatic identification is the session's.
#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ToneSession;

class CwPanel : public QGroupBox {
    Q_OBJECT
public:
    CwPanel(ToneSession& session, QWidget* parent);

    QPushButton* closeButton() const { return closeButton_; }
    QLineEdit* textEdit() const { return textEdit_; }
    // The controls Tab visits, in order.
    QList<QWidget*> tabOrder() const;

signals:
    void closeRequested();

private:
    void showCw();      // the session's text, speed, pitch and minutes
    void showPlaying(); // Send or Stop, and whether there is anything to send

    ToneSession& session_;
    QPushButton* closeButton_ = nullptr;
    QLineEdit* textEdit_ = nullptr;
    QSpinBox* wpmSpin_ = nullptr;
    QSpinBox* pitchSpin_ = nullptr;
    QSpinBox* autoSpin_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QLabel* hintLabel_ = nullptr;
};
