/*
 * Turns a keying method into editable fields and back. The constructor builds the fields, fills
 * them from the session's key and only then connects their signals. Every later edit of a method
 * field ends in showMethodText, which has fieldsMethod build and check a method and enables OK and
 * Test by the outcome; a new kind passes through kindChosen first. Test is answered later by the
 * keying line's signal, with testRunning_ marking the time between. The session's method and
 * timing change only in accept.
 */
#include "app/TransmitterDialog.h"

#include "ptt/KeyingLine.h"
#include "session/ToneSession.h"
#include "session/TransmitterKey.h"
#include "app/MessageTranslation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

namespace {

using Kind = PttMethod::Kind;

// The kinds in the order the list shows them.
struct KindEntry {
    // The English source text, marked for translation here and translated when createFields fills
    // the list.
    const char* text;
    Kind kind;
    bool inverted; // keyed by the line going low
};
// The position in this table is also the index in kindCombo_ and the value of shownKind_, so the
// list must be filled from it in this order and without extra items.
constexpr KindEntry kKinds[] = {
    {QT_TRANSLATE_NOOP("TransmitterDialog", "None (VOX or by hand)"), Kind::None, false},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "rigctld"), Kind::Rigctld, false},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "Radio (CAT, Hamlib model)"), Kind::Rig, false},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "Serial RTS"), Kind::Rts, false},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "Serial DTR"), Kind::Dtr, false},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "Serial RTS, keyed low"), Kind::Rts, true},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "Serial DTR, keyed low"), Kind::Dtr, true},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "CM108 GPIO"), Kind::Cm108, false},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "GPIO line"), Kind::Gpio, false},
    {QT_TRANSLATE_NOOP("TransmitterDialog", "GPIO line, keyed low"), Kind::Gpio, true},
};

// The serial speeds a radio's CAT port commonly runs at; 0 keeps the model's own.
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Both the kind and the polarity must match: RTS keyed low gives 5, plain RTS gives 3. A pair that
// the table lacks falls back to 0, the "None" entry.
int kindIndex(const PttMethod& method) {
    for (int i = 0; i < static_cast<int>(std::size(kKinds)); ++i)
        if (kKinds[i].kind == method.kind && kKinds[i].inverted == method.inverted) return i;
    return 0;
}

// What the address field holds for a kind, and what the number field holds (empty: no such field).
QString addressName(Kind kind) {
    // The text does more than label the field: kindChosen compares these names to see whether an
    // address may carry over. The three serial kinds must therefore share one name, and the host
    // and hidraw names must differ from it, in translations too.
    switch (kind) {
    case Kind::Rigctld: return TransmitterDialog::tr("Host");
    case Kind::Rig:
    case Kind::Rts:
    case Kind::Dtr: return TransmitterDialog::tr("Serial device");
    case Kind::Cm108: return TransmitterDialog::tr("hidraw device");
    default: return {};
    }
}

QString addressExample(Kind kind) {
    switch (kind) {
    // Said as an example, so that the greyed hint is not taken for a value.
    case Kind::Rigctld: return TransmitterDialog::tr("e.g. %1").arg(QStringLiteral("localhost"));
    case Kind::Cm108: return TransmitterDialog::tr("e.g. %1").arg(QStringLiteral("/dev/hidraw0"));
    // Also reached for the kinds without an address, whose row is hidden.
    default: return TransmitterDialog::tr("e.g. %1").arg(QStringLiteral("/dev/ttyUSB0"));
    }
}

QString numberName(Kind kind) {
    switch (kind) {
    case Kind::Rigctld: return TransmitterDialog::tr("Port");
    case Kind::Rig: return TransmitterDialog::tr("Hamlib model");
    case Kind::Cm108: return TransmitterDialog::tr("GPIO pin");
    case Kind::Gpio: return TransmitterDialog::tr("GPIO line");
    // An empty name makes kindChosen hide the row; RTS and DTR need only a device.
    default: return {};
    }
}

// The number field's range for a kind: what parsePttMethod takes.
std::pair<int, int> numberRange(Kind kind) {
    switch (kind) {
    case Kind::Rigctld: return {1, 65535};
    case Kind::Rig: return {1, 99999999};
    case Kind::Cm108: return {1, 8};
    // Serves the GPIO line, and also the kinds whose number field is hidden.
    default: return {0, 100000};
    }
}

// Must pick the same member that fieldsMethod writes for the kind, or a number would not survive
// opening the dialog and pressing OK.
int numberOf(const PttMethod& method) {
    switch (method.kind) {
    case Kind::Rigctld: return method.port;
    case Kind::Rig: return method.model;
    default: return method.gpio;
    }
}

QString addressOf(const PttMethod& method) { return method.kind == Kind::Rigctld ? method.host : method.device; }

QSpinBox* makeSpin(QWidget* parent, const char* name, int max, const QString& suffix) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // The minimum is 0 for all of these fields, which the time-out relies on to show "None" for 0.
    spin->setRange(0, max);
    spin->setSuffix(suffix);
    return spin;
}

} // namespace

TransmitterDialog::TransmitterDialog(ToneSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("transmitterDialog"));
    setWindowTitle(tr("Transmitter"));
    createFields();

    // Without a key the fields keep the defaults of a new PttMethod, and test() does nothing.
    const TransmitterKey* key = session_.transmitterKey();
    if (key) {
        opened_ = key->line().method();
        leadInSpin_->setValue(key->leadInMs());
        tailSpin_->setValue(key->tailMs());
        timeoutSpin_->setValue(key->timeoutS());
        connect(&key->line(), &KeyingLine::testAnswered, this, &TransmitterDialog::testAnswered);
    }
    // Runs before the connections below, so filling the fields sets off none of the handlers.
    fillFrom(opened_);

    connect(kindCombo_, &QComboBox::currentIndexChanged, this, [this] { kindChosen(); });
    connect(addressEdit_, &QLineEdit::textChanged, this, [this] { showMethodText(); });
    connect(numberSpin_, &QSpinBox::valueChanged, this, [this] { showMethodText(); });
    connect(baudCombo_, &QComboBox::currentIndexChanged, this, [this] { showMethodText(); });
    connect(testButton_, &QPushButton::clicked, this, [this] { test(); });
    connect(buttons_, &QDialogButtonBox::accepted, this, &TransmitterDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &TransmitterDialog::reject);
}

void TransmitterDialog::createFields() {
    form_ = new QFormLayout;
    // The buddy lets the label's & shortcut reach the field, and the accessible name is the same
    // text without the &. The label is returned because kindChosen renames some of them.
    auto addRow = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        field->setAccessibleName(QString(text).remove(u'&'));
        form_->addRow(label, field);
        return label;
    };

    kindCombo_ = new QComboBox(this);
    kindCombo_->setObjectName(QStringLiteral("pttMethodCombo"));
    for (const KindEntry& entry : kKinds) kindCombo_->addItem(tr(entry.text));
    addRow(tr("&Keying"), kindCombo_);

    addressEdit_ = new QLineEdit(this);
    addressEdit_->setObjectName(QStringLiteral("pttAddressEdit"));
    // This text and the number's are only starting values: kindChosen replaces them with the names
    // for the kind.
    addressLabel_ = addRow(tr("&Device"), addressEdit_);

    numberSpin_ = new QSpinBox(this);
    numberSpin_->setObjectName(QStringLiteral("pttNumberSpin"));
    numberLabel_ = addRow(tr("&Number"), numberSpin_);

    baudCombo_ = new QComboBox(this);
    baudCombo_->setObjectName(QStringLiteral("pttBaudCombo"));
    // The item data is the rate itself, 0 for the model's own, so fieldsMethod needs no special
    // case.
    baudCombo_->addItem(tr("Model's own"), 0);
    for (int rate : kBaudRates) baudCombo_->addItem(QString::number(rate), rate);
    baudLabel_ = addRow(tr("&Baud rate"), baudCombo_);

    methodText_ = new QLabel(this);
    methodText_->setObjectName(QStringLiteral("pttMethodText"));
    methodText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    methodText_->setWordWrap(true);
    addRow(tr("Method text"), methodText_);

    leadInSpin_ = makeSpin(this, "pttLeadInSpin", TransmitterKey::kMaxLeadInMs, tr(" ms"));
    addRow(tr("&Lead-in"), leadInSpin_);
    tailSpin_ = makeSpin(this, "pttTailSpin", TransmitterKey::kMaxTailMs, tr(" ms"));
    addRow(tr("T&ail"), tailSpin_);
    timeoutSpin_ = makeSpin(this, "txTimeoutSpin", TransmitterKey::kMaxTimeoutS, tr(" s"));
    // QSpinBox shows this text in place of its minimum, here 0.
    timeoutSpin_->setSpecialValueText(tr("None"));
    addRow(tr("T&ime-out"), timeoutSpin_);

    testButton_ = new QPushButton(tr("&Test"), this);
    testButton_->setObjectName(QStringLiteral("pttTestButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then key
    // the transmitter instead of choosing OK.
    testButton_->setAutoDefault(false);
    testButton_->setToolTip(tr("Keys the transmitter for one second, with no tone"));
    testResult_ = new QLabel(this);
    testResult_->setObjectName(QStringLiteral("pttTestResult"));
    testResult_->setAccessibleName(tr("Test result"));
    testResult_->setWordWrap(true);
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(testButton_);
    testRow->addWidget(testResult_, 1);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    // The dialog grows with a method text or test result that wraps onto more lines: none is ever cut.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addLayout(form_);
    layout->addLayout(testRow);
    layout->addWidget(buttons_);
}

void TransmitterDialog::fillFrom(const PttMethod& method) {
    const int index = kindIndex(method);
    const QSignalBlocker blocker(kindCombo_);
    kindCombo_->setCurrentIndex(index);
    int baudIndex = baudCombo_->findData(method.baud);
    if (baudIndex < 0) { // a rate of the settings file's that the list lacks
        // The list starts with 9 items, so a rate such as 14400 is added at index 9 and selected
        // there. Without this, OK would replace the file's rate with another one.
        baudCombo_->addItem(QString::number(method.baud), method.baud);
        baudIndex = baudCombo_->count() - 1;
    }
    baudCombo_->setCurrentIndex(baudIndex);
    // Called directly, because no signal would come when the index is already the right one.
    kindChosen();
}

// The fields the kind needs are shown, named for it, and filled with what the dialog opened with when
// it is of that kind; another kind starts from the method's defaults.
void TransmitterDialog::kindChosen() {
    const int index = kindCombo_->currentIndex();
    const Kind kind = kKinds[index].kind;
    const QString address = addressName(kind);
    form_->setRowVisible(addressEdit_, !address.isEmpty());
    const QString number = numberName(kind);
    form_->setRowVisible(numberSpin_, !number.isEmpty());
    // Hidden fields keep their values; fieldsMethod reads only those that belong to the kind.
    form_->setRowVisible(baudCombo_, kind == Kind::Rig);

    // Going from "Serial RTS" to "Serial RTS, keyed low" changes only the polarity, so what the
    // user typed stays. On the first call shownKind_ is -1 and the fields are filled.
    const bool sameKind = shownKind_ >= 0 && kKinds[shownKind_].kind == kind;
    if (!sameKind) {
        PttMethod start = kind == opened_.kind ? opened_ : PttMethod{};
        // A default method carries its own kind; addressOf and numberOf need the chosen one to
        // pick the right member.
        start.kind = kind;
        // Half-changed fields must not reach showMethodText; it runs once at the end, when
        // everything fits the kind.
        const QSignalBlocker addressBlocker(addressEdit_);
        const QSignalBlocker numberBlocker(numberSpin_);
        // A serial device carries over between the serial kinds.
        const bool serialBefore = shownKind_ >= 0 && addressName(kKinds[shownKind_].kind) == addressName(kind);
        // From RTS to the CAT radio, for example, the device typed so far stays, even if the
        // dialog opened with another one.
        if (!serialBefore) addressEdit_->setText(addressOf(start));
        addressEdit_->setPlaceholderText(addressExample(kind));
        const auto [low, high] = numberRange(kind);
        // The range goes first: coming from the CM108's 1 to 8, a port of 5000 would otherwise be
        // clamped to 8.
        numberSpin_->setRange(low, high);
        numberSpin_->setValue(numberOf(start));
    }
    // Updated only after the comparisons above, which need the previous kind.
    shownKind_ = index;
    // The & makes the name's first letter the shortcut, so "Host" answers to Alt+H.
    addressLabel_->setText(u'&' + address);
    addressEdit_->setAccessibleName(address);
    numberLabel_->setText(u'&' + number);
    numberSpin_->setAccessibleName(number);
    showMethodText();
}

std::optional<PttMethod> TransmitterDialog::fieldsMethod(QString* error) const {
    const KindEntry& entry = kKinds[kindCombo_->currentIndex()];
    // Starts from the defaults and sets only what the kind uses. A leftover value from another
    // kind would not be in the method's text, and the comparison below would then fail.
    PttMethod method;
    method.kind = entry.kind;
    method.inverted = entry.inverted;
    const QString address = addressEdit_->text().trimmed();
    switch (entry.kind) {
    case Kind::None: break;
    case Kind::Rigctld:
        method.host = address;
        method.port = numberSpin_->value();
        break;
    case Kind::Rig:
        method.model = numberSpin_->value();
        method.device = address;
        method.baud = baudCombo_->currentData().toInt();
        break;
    case Kind::Rts:
    case Kind::Dtr: method.device = address; break;
    case Kind::Cm108:
        method.device = address;
        method.gpio = numberSpin_->value();
        break;
    case Kind::Gpio: method.gpio = numberSpin_->value(); break;
    }
    // The fields make a method only when its text reads back as the same method.
    const QString text = pttMethodText(method);
    QString problem;
    const std::optional<PttMethod> read = parsePttMethod(text, &problem);
    if (read && *read == method) return method;
    // The text was accepted but means another method, so the parser gave no reason and one is
    // supplied here.
    if (read) problem = tr("\"%1\": a \":\" in the device name would change its meaning").arg(text);
    // Written only on failure; callers that need no reason pass null.
    if (error) *error = problem;
    return std::nullopt;
}

// Brings the method text, the two buttons and the test result into line with the fields. While a
// test runs, its "Testing…" stays even if the fields change, and Test stays disabled.
void TransmitterDialog::showMethodText() {
    // A test result is about the method it tested: once the fields change, it is gone.
    if (!testRunning_ && !testedMethod_.isEmpty() && testedMethod_ != currentFieldsText()) {
        testResult_->clear();
        testedMethod_.clear();
    }
    QString error;
    const std::optional<PttMethod> method = fieldsMethod(&error);
    // The same label shows either the method's text or the reason why there is none.
    methodText_->setText(method ? pttMethodText(*method) : error);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(method.has_value());
    testButton_->setEnabled(method.has_value() && !testRunning_);
}

// The test keys the transmitter with no tone; on the air the session holds the key, so it waits.
void TransmitterDialog::test() {
    const TransmitterKey* key = session_.transmitterKey();
    const std::optional<PttMethod> method = fieldsMethod();
    if (!key || !method || testRunning_) return;
    if (session_.onAir()) {
        testResult_->setText(tr("Not while a tone is on the air: stop it, then test."));
        return;
    }
    // Set before the key is asked, since testAnswered ignores an answer that comes while this is
    // false.
    testRunning_ = true;
    testedMethod_ = currentFieldsText();
    testButton_->setEnabled(false);
    testResult_->setText(tr("Testing…"));
    // Tests the method from the fields, not the session's, so a new setting can be tried before
    // OK.
    key->line().testKey(*method, kTestMs);
}

void TransmitterDialog::testAnswered(bool ok, const QString& text) {
    // An answer this dialog is not waiting for is ignored.
    if (!testRunning_) return;
    testRunning_ = false;
    testResult_->setText((ok ? tr("OK: %1") : tr("Failed: %1")).arg(translatedMessage(text)));
    // Enables Test again, now that testRunning_ is false. If the fields were changed during the
    // test, it also clears the result just set, which is about the earlier fields.
    showMethodText();
}

void TransmitterDialog::accept() {
    const std::optional<PttMethod> method = fieldsMethod();
    if (!method) return; // OK is disabled meanwhile
    // The method and the timing are both handed over before the base class closes the dialog as
    // accepted.
    session_.setKeyingMethod(*method);
    session_.setKeyTiming(leadInSpin_->value(), tailSpin_->value(), timeoutSpin_->value());
    QDialog::accept();
}

// What the fields say, whether or not they make a method: a change of any of them changes it.
QString TransmitterDialog::currentFieldsText() const {
    // With rigctld, host "localhost", port 5000 and the first rate this gives
    // "1|localhost|5000|0". The address is taken untrimmed, so even an added space counts as a
    // change.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(kindCombo_->currentIndex())
        .arg(addressEdit_->text())
        .arg(numberSpin_->value())
        .arg(baudCombo_->currentIndex());
}
