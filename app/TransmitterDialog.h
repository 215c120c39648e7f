#pragma once
// File > Transmitter…: how the transmitter is keyed (the method's kind and the fields that kind needs),
// the method's text as the settings file and pelmora-send write it, the lead-in, tail and time-out, and
// a Test that keys the method from the fields for a second. OK hands everything to the session (which
// stops what is on the air before it changes the method); Cancel changes nothing. Only for a session
// with a keying line.
#include "ptt/PttMethod.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ToneSession;

class TransmitterDialog : public QDialog {
    Q_OBJECT
  public:
    // How long Test keys the transmitter.
    static constexpr int kTestMs = 1000;

    TransmitterDialog(ToneSession& session, QWidget* parent = nullptr);

    // The method the fields make, or nullopt when they make none (the method text then says why).
    std::optional<PttMethod> fieldsMethod(QString* error = nullptr) const;

    void accept() override;

  private:
    void createFields();
    void fillFrom(const PttMethod& method);
    void kindChosen();
    void showMethodText();
    void test();
    void testAnswered(bool ok, const QString& text);
    QString currentFieldsText() const;

    ToneSession& session_;
    QFormLayout* form_ = nullptr;
    QComboBox* kindCombo_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QLineEdit* addressEdit_ = nullptr;
    QLabel* numberLabel_ = nullptr;
    QSpinBox* numberSpin_ = nullptr;
    QLabel* baudLabel_ = nullptr;
    QComboBox* baudCombo_ = nullptr;
    QLabel* methodText_ = nullptr;
    QSpinBox* leadInSpin_ = nullptr;
    QSpinBox* tailSpin_ = nullptr;
    QSpinBox* timeoutSpin_ = nullptr;
    QPushButton* testButton_ = nullptr;
    QLabel* testResult_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    PttMethod opened_;         // the method the dialog opened with: its fields come back with its kind
    int shownKind_ = -1;       // the kind whose fields the address and the number hold
    bool testRunning_ = false; // a Test was asked and not answered yet
    QString testedMethod_;     // the fields the shown test result is about (currentFieldsText); empty: none
};
