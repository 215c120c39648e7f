/*
 * Offers the DCS code and polarity and starts or stops the code through the session. A pick in
 * either box goes through chosen() to the session, and dcsChanged brings the session's state back
 * to showCode(), which sets both boxes and writes out the codeword. showPlaying() follows
 * onAirChanged and keeps the button's caption right. The boxes are filled before they are
 * connected, and the session must outlive the panel, which holds a reference to it.
 */
#include "app/DcsPanel.h"

#include "app/PanelParts.h"
#include "session/ToneSession.h"
#include "tones/DcsCodes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

DcsPanel::DcsPanel(ToneSession& session, QWidget* parent) : QGroupBox(tr("DCS"), parent), session_(session) {
    closeButton_ = makePanelCloseButton(this, "BitBtnCloseDCS", tr("Close DCS"));

    auto* codeLabel = placedControl(new QLabel(tr("C&ode"), this), "dcsCodeLabel", {12, 30, 64, 20});
    codeCombo_ = placedControl(new QComboBox(this), "dcsCodeCombo", {80, 26, 80, 24});
    // The caption leaves off the last character of the code's text, as polarity has its own box.
    // The number goes in as item data, and the panel looks codes up by that, not by caption or
    // position.
    for (int code : kDcsCodes) codeCombo_->addItem(dcsCodeText(code, false).chopped(1), code);
    codeCombo_->setAccessibleName(tr("DCS code"));
    codeLabel->setBuddy(codeCombo_);

    auto* polarityLabel = placedControl(new QLabel(tr("&Polarity"), this), "dcsPolarityLabel", {12, 64, 64, 20});
    polarityCombo_ = placedControl(new QComboBox(this), "dcsPolarityCombo", {80, 60, 130, 24});
    // The order is relied on: chosen() and showCode() take index 0 as normal and 1 as inverted.
    polarityCombo_->addItem(tr("Normal (N)"));
    polarityCombo_->addItem(tr("Inverted (I)"));
    polarityCombo_->setAccessibleName(tr("DCS polarity"));
    polarityLabel->setBuddy(polarityCombo_);

    startButton_ = placedControl(new QPushButton(tr("Start"), this), "dcsStartButton", {240, 59, 90, 26});
    startButton_->setAutoDefault(false);

    codewordLabel_ = placedControl(new QLabel(this), "dcsCodewordLabel", {12, 96, 320, 64});
    codewordLabel_->setWordWrap(true);
    codewordLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(closeButton_, &QPushButton::clicked, this, &DcsPanel::closeRequested);
    // Connected only now because the first item added to an empty combo box becomes current and
    // signals a change, which would replace the session's code with the first in the list.
    connect(codeCombo_, &QComboBox::currentIndexChanged, this, &DcsPanel::chosen);
    connect(polarityCombo_, &QComboBox::currentIndexChanged, this, &DcsPanel::chosen);
    // Plays what the session holds, not what the boxes show, and makes the same call whether the
    // button reads Start or Stop.
    connect(startButton_, &QPushButton::clicked, this,
            [this] { session_.playDcs(session_.dcsCode(), session_.dcsInverted()); });
    connect(&session_, &ToneSession::dcsChanged, this, &DcsPanel::showCode);
    connect(&session_, &ToneSession::onAirChanged, this, &DcsPanel::showPlaying);
    // Both are called by hand to show a state the session had before the panel existed.
    showCode();
    showPlaying();
}

// Either box hands over both values, since the session takes code and polarity as a pair.
void DcsPanel::chosen() {
    session_.setDcsCode(codeCombo_->currentData().toInt(), polarityCombo_->currentIndex() == 1);
}

void DcsPanel::showCode() {
    const QSignalBlocker blockCode(codeCombo_); // setting one combo box must not hand on the other's old value
    const QSignalBlocker blockPolarity(polarityCombo_);
    const int index = codeCombo_->findData(session_.dcsCode());
    // findData() gives -1 for a code that is not in the list; the box then keeps its item, while
    // the label below still names the session's code.
    if (index >= 0 && index != codeCombo_->currentIndex()) codeCombo_->setCurrentIndex(index);
    const int polarity = session_.dcsInverted() ? 1 : 0;
    if (polarity != polarityCombo_->currentIndex()) polarityCombo_->setCurrentIndex(polarity);
    // A code without a codeword shows as 0x000000 instead of stopping the panel.
    const std::uint32_t codeword = dcsCodeword(session_.dcsCode(), session_.dcsInverted()).value_or(0);
    // The hex digits are padded to six and put in upper case, so a value of 0x1ab reads
    // "0x0001AB"; the "0x" belongs to the format and stays in lower case.
    codewordLabel_->setText(tr("%1: codeword 0x%2, sent again and again at 134.4 bit/s")
                                .arg(dcsCodeText(session_.dcsCode(), session_.dcsInverted()),
                                     QString::number(codeword, 16).rightJustified(6, u'0').toUpper()));
}

void DcsPanel::showPlaying() {
    // While a DCS code is on the air the button stops it, as Start does.
    const bool dcsOnAir = session_.onAir() && session_.selection().kind == ToneSelection::Kind::Dcs;
    startButton_->setText(dcsOnAir ? tr("Stop") : tr("Start"));
    // One name per control: the window's own Start/Stop is "Start" or "STOP".
    startButton_->setAccessibleName(dcsOnAir ? tr("Stop DCS") : tr("Start DCS"));
}

QList<QWidget*> DcsPanel::tabOrder() const {
    return {closeButton_, codeCombo_, polarityCombo_, startButton_};
}
