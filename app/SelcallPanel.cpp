/*
 * Joins the call's controls to the ToneSession in a loop: a choice in the combo, the digits box or
 * the spin box goes to a setter of the session, and its selcallChanged comes back to showCall,
 * which brings the controls into line and rebuilds the text of tones. onAirChanged takes a shorter
 * path to showPlaying, which touches only the send button. The constructor fills and connects the
 * controls first and calls showCall last, so the panel opens with the session's values.
 */
#include "app/SelcallPanel.h"

#include "app/PanelParts.h"
#include "session/ToneSession.h"
#include "tones/SelcallCall.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace {

// "1 2 R 2 3: 5 tones of 70 ms, 350 ms" for the call as it will be sent (the total with the preamble).
QString callText(const SelcallStandard& standard, const QString& digits, int preambleMs) {
    if (digits.isEmpty())
        return SelcallPanel::tr("Type the digits of the call (0-9, at most %1).").arg(kSelcallMaxDigits);
    QStringList symbols;
    int totalMs = 0;
    // The total is summed from each tone's own duration, so a lengthened first tone counts: five
    // tones of 70 ms give 350 ms, and a preamble of 200 ms makes that 550 ms while the text still
    // says 70 ms per tone.
    for (const SelcallTone& tone : selcallTones(standard, digits, preambleMs)) {
        symbols << QString(QChar::fromLatin1(tone.symbol));
        totalMs += tone.durationMs;
    }
    return SelcallPanel::tr("%1: %2 tones of %3 ms, %4 ms")
        .arg(symbols.join(u' '))
        .arg(symbols.size())
        .arg(standard.toneMs)
        .arg(totalMs);
}
} // namespace

SelcallPanel::SelcallPanel(ToneSession& session, QWidget* parent)
    : QGroupBox(tr("Selective call"), parent), session_(session) {
    closeButton_ = makePanelCloseButton(this, "BitBtnCloseSelcall", tr("Close selective call"));

    auto* standardLabel = placedControl(new QLabel(tr("S&tandard"), this), "selcallStandardLabel", {12, 30, 64, 20});
    standardCombo_ = placedControl(new QComboBox(this), "selcallStandardCombo", {80, 26, 110, 24});
    for (const SelcallStandard& standard : kSelcallStandards) standardCombo_->addItem(QString::fromLatin1(standard.name));
    standardCombo_->setAccessibleName(tr("Selective call standard"));
    standardLabel->setBuddy(standardCombo_);

    auto* digitsLabel = placedControl(new QLabel(tr("&Call"), this), "selcallDigitsLabel", {12, 64, 64, 20});
    digitsEdit_ = placedControl(new QLineEdit(this), "selcallDigitsEdit", {80, 60, 150, 24});
    // The lower bound 0 lets the box be emptied and lets Enter through on an empty box too. The
    // validator limits typing, not setText.
    digitsEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kSelcallMaxDigits)), digitsEdit_));
    digitsEdit_->setAccessibleName(tr("Call digits"));
    digitsLabel->setBuddy(digitsEdit_);

    sendButton_ = placedControl(new QPushButton(tr("Send"), this), "selcallSendButton", {240, 59, 90, 26});
    sendButton_->setAutoDefault(false);

    auto* preambleLabel =
        placedControl(new QLabel(tr("P&reamble"), this), "selcallPreambleLabel", {10, 96, 68, 20});
    preambleSpin_ = placedControl(new QSpinBox(this), "selcallPreambleSpin", {80, 92, 110, 24});
    preambleSpin_->setRange(0, kMaxSelcallPreambleMs);
    preambleSpin_->setSingleStep(100);
    preambleSpin_->setSuffix(tr(" ms"));
    preambleSpin_->setAccessibleName(tr("Preamble: the first tone lengthened by"));
    makeOneStop(preambleSpin_);
    preambleLabel->setBuddy(preambleSpin_);

    tonesLabel_ = placedControl(new QLabel(this), "selcallTonesLabel", {12, 124, 320, 40});
    tonesLabel_->setWordWrap(true);
    tonesLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(closeButton_, &QPushButton::clicked, this, &SelcallPanel::closeRequested);
    // Connected only after the combo is filled: the first addItem makes that item current, and its
    // signal would overwrite the session's standard.
    connect(standardCombo_, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { session_.setSelcallStandard(name); });
    // textEdited reports only the user's edits, so the setText in showCall does not come back to
    // the session.
    connect(digitsEdit_, &QLineEdit::textEdited, this, [this](const QString& text) { session_.setSelcallDigits(text); });
    connect(preambleSpin_, &QSpinBox::valueChanged, &session_, &ToneSession::setSelcallPreamble);
    connect(digitsEdit_, &QLineEdit::returnPressed, &session_, &ToneSession::playSelcall);
    connect(sendButton_, &QPushButton::clicked, &session_, &ToneSession::playSelcall);
    connect(&session_, &ToneSession::selcallChanged, this, &SelcallPanel::showCall);
    connect(&session_, &ToneSession::onAirChanged, this, &SelcallPanel::showPlaying);
    showCall();
}

void SelcallPanel::showCall() {
    const SelcallStandard& standard = session_.selcallStandard();
    const QString name = QString::fromLatin1(standard.name);
    // Each control is set only when it differs. An unneeded setText would throw the caret to the
    // end while the user types in the middle of the digits.
    if (standardCombo_->currentText() != name) standardCombo_->setCurrentText(name);
    if (digitsEdit_->text() != session_.selcallDigits()) digitsEdit_->setText(session_.selcallDigits());
    if (preambleSpin_->value() != session_.selcallPreamble()) preambleSpin_->setValue(session_.selcallPreamble());
    tonesLabel_->setText(callText(standard, session_.selcallDigits(), session_.selcallPreamble()));
    // The digits also decide whether the button is enabled, so it is refreshed here too.
    showPlaying();
}

void SelcallPanel::showPlaying() {
    // While a call is on the air the button stops it, as Start does.
    const bool callOnAir = session_.onAir() && session_.selection().kind == ToneSelection::Kind::Selcall;
    sendButton_->setText(callOnAir ? tr("Stop") : tr("Send"));
    // One name per control: the window's own Start/Stop is "Start" or "STOP".
    sendButton_->setAccessibleName(callOnAir ? tr("Stop call") : tr("Send call"));
    // Clearing the digits during a call leaves the button enabled, so the call can still be
    // stopped.
    sendButton_->setEnabled(!session_.selcallDigits().isEmpty() || session_.onAir());
}

QList<QWidget*> SelcallPanel::tabOrder() const {
    // Send stands on the digits' row, so it comes before the preamble below.
    return {closeButton_, standardCombo_, digitsEdit_, sendButton_, preambleSpin_};
}
