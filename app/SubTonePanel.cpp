/*
 * Builds the panel's controls and keeps them and the session in step. A user's change goes from a
 * control's signal to one of the session's setters; the session's subToneChanged comes back to
 * showSubTone, which reads all three values afresh. That method blocks the controls' signals, so
 * the round ends there. The constructor fills the list and sets the range before the first
 * showSubTone, which relies on both.
 */
#include "app/SubTonePanel.h"

#include "app/PanelParts.h"
#include "audio/SubToneMix.h"
#include "session/ToneSession.h"
#include "tones/DcsCodes.h"
#include "tones/ToneCatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

SubTonePanel::SubTonePanel(ToneSession& session, QWidget* parent)
    : QGroupBox(tr("Sub-tone"), parent), session_(session) {
    closeButton_ = makePanelCloseButton(this, "BitBtnCloseSubTone", tr("Close sub-tone"));

    auto* subToneLabel = placedControl(new QLabel(tr("Su&b-tone"), this), "subToneLabel", {12, 30, 72, 20});
    subToneCombo_ = placedControl(new QComboBox(this), "subToneCombo", {88, 26, 110, 24});
    // Each item's data is the text the settings file holds for it.
    subToneCombo_->addItem(tr("None", "sub-tone"), QString());
    // Caption numbers run from 1 to kCtcssCount inclusive. "None" holds index 0, so tone n sits at
    // index n.
    for (int n = 1; n <= kCtcssCount; ++n)
        subToneCombo_->addItem(tr("%1 Hz").arg(QString::fromLatin1(kCtcssCaptions[n])), QString::fromLatin1(kCtcssCaptions[n]));
    // Each code gives two neighbouring items, the normal one first and then the inverted one.
    for (int code : kDcsCodes)
        for (bool inverted : {false, true}) subToneCombo_->addItem(dcsCodeText(code, inverted), dcsCodeText(code, inverted));
    subToneCombo_->setMaxVisibleItems(16);
    subToneCombo_->setAccessibleName(tr("Sub-tone"));
    subToneLabel->setBuddy(subToneCombo_);

    auto* levelLabel = placedControl(new QLabel(tr("&Level"), this), "subToneLevelLabel", {12, 64, 72, 20});
    levelSpin_ = placedControl(new QSpinBox(this), "subToneLevelSpin", {88, 60, 80, 24});
    // Set before any value arrives: QSpinBox clamps a value to the range in force.
    levelSpin_->setRange(kMinSubToneLevelDb, kMaxSubToneLevelDb);
    levelSpin_->setSuffix(tr(" dB"));
    levelSpin_->setAccessibleName(tr("Sub-tone level below the signal"));
    makeOneStop(levelSpin_);
    levelLabel->setBuddy(levelSpin_);
    placedControl(new QLabel(tr("below the signal"), this), "subToneBelowLabel", {176, 64, 150, 20});

    turnOffCheck_ = placedControl(new QCheckBox(tr("Squelch-tail &turn-off"), this), "turnOffCheck", {12, 92, 320, 22});

    auto* hint = placedControl(new QLabel(tr("Runs under every tone, key, call and identification, from the first to "
                                             "the last; not under a CTCSS or DCS tone that is itself the signal."),
                                          this),
                               "subToneHintLabel", {12, 118, 320, 46});
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(closeButton_, &QPushButton::clicked, this, &SubTonePanel::closeRequested);
    // The item's data, not its translated caption, is parsed back into a setting. Data that does
    // not parse leaves the session as it was.
    connect(subToneCombo_, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto setting = parseSubToneSetting(subToneCombo_->currentData().toString()))
            session_.setSubTone(*setting);
    });
    connect(levelSpin_, &QSpinBox::valueChanged, &session_, &ToneSession::setSubToneLevel);
    connect(turnOffCheck_, &QCheckBox::toggled, &session_, &ToneSession::setTurnOff);
    connect(&session_, &ToneSession::subToneChanged, this, &SubTonePanel::showSubTone);
    // The first fill is asked for here, without waiting for the session to report a change.
    showSubTone();
}

void SubTonePanel::showSubTone() {
    // Showing one control's value must not hand the others' old values back to the session.
    const QSignalBlocker blockCombo(subToneCombo_);
    const QSignalBlocker blockLevel(levelSpin_);
    const QSignalBlocker blockTurnOff(turnOffCheck_);
    // The lookup goes by settings text, so that text must be written exactly as the items' data.
    // When no item matches, findData gives -1 and the list keeps its selection.
    const int index = subToneCombo_->findData(subToneSettingText(session_.subTone()));
    if (index >= 0 && index != subToneCombo_->currentIndex()) subToneCombo_->setCurrentIndex(index);
    // Only a new value is set: the box being typed in keeps its cursor.
    if (levelSpin_->value() != session_.subToneLevel()) levelSpin_->setValue(session_.subToneLevel());
    if (turnOffCheck_->isChecked() != session_.turnOff()) turnOffCheck_->setChecked(session_.turnOff());
}

// Labels are left out since they take no focus. A new control that Tab should reach has to be
// added here.
QList<QWidget*> SubTonePanel::tabOrder() const {
    return {closeButton_, subToneCombo_, levelSpin_, turnOffCheck_};
}
