/*
 * Lays out the controls for the CW identification and ties them to the session, which holds the
 * values. A user's edit goes straight to a session setter; the session's cwChanged comes back to
 * showCw(), which writes only the boxes that differ. identifyingChanged and onAirChanged lead to
 * showPlaying(), which looks after the Send button alone. The panel keeps a reference to the
 * session, so the session must outlive it.
 */
#include "app/CwPanel.h"

#include "app/PanelParts.h"
#include "session/ToneSession.h"
#include "tones/MorseCode.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QValidator>

namespace {

// What the session keeps of an identification's text, typed or pasted: the characters CW sends and spaces, in
// upper case, at most kMaxCwTextLength; anything else is refused as it is typed.
class CwTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Changing input in place is how a validator rewrites what was typed, so lower case is turned
    // to upper case rather than refused. Invalid makes the line edit drop the whole change: one
    // character that cannot be sent refuses an entire paste.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return input.size() <= kMaxCwTextLength && isMorseText(input) ? Acceptable : Invalid;
    }
};

// Sets up a box before its signals are connected. setRange() moves a value that lies outside the
// range and reports it as a change, which would otherwise overwrite the session's setting.
QSpinBox* oneStopSpin(QSpinBox* spin, int low, int high, const QString& suffix, const QString& name) {
    spin->setRange(low, high);
    spin->setSuffix(suffix);
    spin->setAccessibleName(name);
    makeOneStop(spin);
    return spin;
}

// Spaces alone pass as input but do not count as a text to send.
bool hasSomethingToSend(const QString& text) { return !text.trimmed().isEmpty(); }
} // namespace

CwPanel::CwPanel(ToneSession& session, QWidget* parent)
    : QGroupBox(tr("CW identification"), parent), session_(session) {
    closeButton_ = makePanelCloseButton(this, "BitBtnCloseCw", tr("Close CW identification"));

    auto* textLabel = placedControl(new QLabel(tr("&Text"), this), "cwTextLabel", {12, 30, 62, 20});
    textEdit_ = placedControl(new QLineEdit(this), "cwTextEdit", {76, 26, 236, 24});
    // The limit cuts a long paste to fit; the validator by itself would refuse it whole.
    textEdit_->setMaxLength(kMaxCwTextLength);
    // setValidator() does not take ownership, so the line edit is also made the validator's
    // parent, which deletes it.
    textEdit_->setValidator(new CwTextValidator(textEdit_));
    textEdit_->setAccessibleName(tr("CW identification text"));
    textLabel->setBuddy(textEdit_);

    auto* wpmLabel = placedControl(new QLabel(tr("S&peed"), this), "cwWpmLabel", {12, 64, 62, 20});
    wpmSpin_ = oneStopSpin(placedControl(new QSpinBox(this), "cwWpmSpin", {76, 60, 116, 24}), kMinCwWpm, kMaxCwWpm,
                           tr(" WPM"), tr("CW speed"));
    wpmLabel->setBuddy(wpmSpin_);

    auto* pitchLabel = placedControl(new QLabel(tr("P&itch"), this), "cwPitchLabel", {198, 64, 58, 20});
    pitchSpin_ = oneStopSpin(placedControl(new QSpinBox(this), "cwPitchSpin", {258, 60, 74, 24}), kMinCwPitchHz,
                             kMaxCwPitchHz, tr(" Hz"), tr("CW pitch"));
    pitchSpin_->setSingleStep(50);
    pitchLabel->setBuddy(pitchSpin_);

    auto* autoLabel = placedControl(new QLabel(tr("&Auto"), this), "cwAutoLabel", {12, 96, 62, 20});
    autoSpin_ = oneStopSpin(placedControl(new QSpinBox(this), "cwAutoSpin", {76, 92, 116, 24}), 0,
                            kMaxCwAutoMinutes, tr(" min"), tr("Automatic identification every"));
    // The special text stands in for the lowest value, here 0, so the box reads "Off" instead of
    // "0 min". Raising the minimum above 0 would put "Off" on a real interval.
    autoSpin_->setSpecialValueText(tr("Off", "automatic identification"));
    autoLabel->setBuddy(autoSpin_);

    sendButton_ = placedControl(new QPushButton(tr("Send"), this), "cwSendButton", {242, 91, 90, 26});
    // Keeps Enter in another control of a dialog from pressing this button; Return in the text box
    // has its own connection below.
    sendButton_->setAutoDefault(false);

    hintLabel_ = placedControl(new QLabel(this), "cwHintLabel", {12, 124, 320, 40});
    hintLabel_->setWordWrap(true);
    hintLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(closeButton_, &QPushButton::clicked, this, &CwPanel::closeRequested);
    // textEdited follows the user's typing but not setText(), so showCw() can fill the box without
    // the text coming back here.
    connect(textEdit_, &QLineEdit::textEdited, &session_, &ToneSession::setCwText);
    connect(wpmSpin_, &QSpinBox::valueChanged, &session_, &ToneSession::setCwWpm);
    connect(pitchSpin_, &QSpinBox::valueChanged, &session_, &ToneSession::setCwPitch);
    connect(autoSpin_, &QSpinBox::valueChanged, &session_, &ToneSession::setCwAutoMinutes);
    // The line edit holds back returnPressed while its validator does not accept the text.
    connect(textEdit_, &QLineEdit::returnPressed, &session_, &ToneSession::playCw);
    // The same call serves Send and Stop; the button's caption only reflects the session's state.
    connect(sendButton_, &QPushButton::clicked, &session_, &ToneSession::playCw);
    connect(&session_, &ToneSession::cwChanged, this, &CwPanel::showCw);
    connect(&session_, &ToneSession::identifyingChanged, this, &CwPanel::showPlaying);
    connect(&session_, &ToneSession::onAirChanged, this, &CwPanel::showPlaying);
    // The session may already hold values, and no signal announces them to a new panel, so the
    // first fill is done by hand. It reaches showPlaying() as well.
    showCw();
}

void CwPanel::showCw() {
    // Only a new value is set: the box being typed in keeps its cursor, and nothing goes back to the session.
    if (textEdit_->text() != session_.cwText()) textEdit_->setText(session_.cwText());
    if (wpmSpin_->value() != session_.cwWpm()) wpmSpin_->setValue(session_.cwWpm());
    if (pitchSpin_->value() != session_.cwPitch()) pitchSpin_->setValue(session_.cwPitch());
    if (autoSpin_->value() != session_.cwAutoMinutes()) autoSpin_->setValue(session_.cwAutoMinutes());
    hintLabel_->setText(session_.cwAutoMinutes() > 0
                            ? tr("Every %1 min: sent at the end of a transmission, before the key is released.")
                                  .arg(session_.cwAutoMinutes())
                            : tr("Automatic identification off."));
    // A changed text can turn sending on or off, so the button is refreshed with the values.
    showPlaying();
}

void CwPanel::showPlaying() {
    // While an identification is on the air the button stops it, as Start does.
    const bool identifying = session_.identifying();
    sendButton_->setText(identifying ? tr("Stop") : tr("Send"));
    // One name per control: the window's own Start/Stop is "Start" or "STOP".
    sendButton_->setAccessibleName(identifying ? tr("Stop identification") : tr("Send identification"));
    // A blank text disables the button, except on the air: an identification under way can still
    // be stopped after its text has been cleared.
    sendButton_->setEnabled(hasSomethingToSend(session_.cwText()) || session_.onAir());
}

QList<QWidget*> CwPanel::tabOrder() const {
    return {closeButton_, textEdit_, wpmSpin_, pitchSpin_, autoSpin_, sendButton_};
}
