#pragma once
// The "DCS" panel, shown in the place of the CTCSS grid: the code, its polarity and Start/Stop, the code
// playing like a CTCSS tone (the tone length applies; 0 plays until stopped).
#include <QGroupBox>

class QComboBox;
class QLabel;
class QPushButton;
class ToneSession;

class DcsPanel : public QGroupBox {
    Q_OBJECT
public:
    DcsPanel(ToneSession& session, QWidget* parent);

    QPushButton* closeButton() const { return closeButton_; }
    QComboBox* codeCombo() const { return codeCombo_; }
    // The controls Tab visits, in order.
    QList<QWidget*> tabOrder() const;

signals:
    void closeRequested();

private:
    void chosen();    // the code or polarity picked: handed to the session
    void showCode();  // the session's code and polarity, and its codeword
    void showPlaying();

    ToneSession& session_;
    QPushButton* closeButton_ = nullptr;
    QComboBox* codeCombo_ = nullptr;
    QComboBox* polarityCombo_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QLabel* codewordLabel_ = nullptr;
};
