// The transmitter in the window: File > Transmitter… and its dialog (the fields a kind needs, the method
// text they make, OK and Cancel, Test), the TX indicator following the key, and the keying kept in the
// settings file also when the session has no keying line.
#include "SettingsFiles.h"
#include "ToneDriving.h"
#include "session/TransmitterKey.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The dialog the window has open, and its fields by their object names.
struct DialogFields {
    // The one shown: a dialog closed a moment ago may wait for its deletion.
    explicit DialogFields(const MainWindow& form) {
        // Keeps the visible dialog, not simply the first by name: after a cancel, the hidden old
        // one can still be a child of the window when the next is opened.
        for (QDialog* shown : form.findChildren<QDialog*>("transmitterDialog"))
            if (!shown->isHidden()) dialog = shown;
        // With no dialog on show every pointer stays null and complete() is false.
        if (!dialog) return;
        // findChild() gives null when the name or the type does not match, so a renamed or retyped
        // field also shows up in complete().
        kind = dialog->findChild<QComboBox*>("pttMethodCombo");
        address = dialog->findChild<QLineEdit*>("pttAddressEdit");
        number = dialog->findChild<QSpinBox*>("pttNumberSpin");
        baud = dialog->findChild<QComboBox*>("pttBaudCombo");
        methodText = dialog->findChild<QLabel*>("pttMethodText");
        leadIn = dialog->findChild<QSpinBox*>("pttLeadInSpin");
        tail = dialog->findChild<QSpinBox*>("pttTailSpin");
        timeout = dialog->findChild<QSpinBox*>("txTimeoutSpin");
        test = dialog->findChild<QPushButton*>("pttTestButton");
        testResult = dialog->findChild<QLabel*>("pttTestResult");
        // Found by type alone, without an object name, so this relies on the dialog having a
        // single button box.
        buttons = dialog->findChild<QDialogButtonBox*>();
    }
    // To be checked before anything else here is used: ok(), cancel(), chooseKind() and
    // shownFields() follow their pointers unchecked.
    bool complete() const {
        return dialog && kind && address && number && baud && methodText && leadIn && tail && timeout && test &&
               testResult && buttons;
    }
    QPushButton* ok() const { return buttons->button(QDialogButtonBox::Ok); }
    QPushButton* cancel() const { return buttons->button(QDialogButtonBox::Cancel); }
    // Selects the kind by its exact text. An unknown text gives index -1, which clears the
    // selection, and the false returned then fails the caller's QVERIFY.
    bool chooseKind(const QString& text) const {
        const int index = kind->findText(text);
        kind->setCurrentIndex(index);
        return index >= 0;
    }
    // The accessible names of the method's fields the kind shows, in order.
    QString shownFields() const {
        QStringList names;
        // isVisibleTo() asks whether the field would show once the dialog does, so the answer does
        // not depend on the window being on screen. The order is fixed here as address, number,
        // baud: rigctld gives "Host, Port".
        for (QWidget* field : {static_cast<QWidget*>(address), static_cast<QWidget*>(number), static_cast<QWidget*>(baud)})
            if (field->isVisibleTo(dialog)) names << field->accessibleName();
        return names.join(u", ");
    }

    QDialog* dialog = nullptr;
    QComboBox* kind = nullptr;
    QLineEdit* address = nullptr;
    QSpinBox* number = nullptr;
    QComboBox* baud = nullptr;
    QLabel* methodText = nullptr;
    QSpinBox* leadIn = nullptr;
    QSpinBox* tail = nullptr;
    QSpinBox* timeout = nullptr;
    QPushButton* test = nullptr;
    QLabel* testResult = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

// The parse result is dereferenced unchecked, so `text` must be a valid method, as the literals in
// the tests are.
PttMethod method(const char* text) { return *parsePttMethod(QString::fromLatin1(text)); }

// Lead-in and tail in milliseconds, then the time-out in seconds: a new session reads
// "200/100/180". The session must have a key, since the pointer is not checked.
QString timing(const ToneSession& session) {
    const TransmitterKey* key = session.transmitterKey();
    return QStringLiteral("%1/%2/%3").arg(key->leadInMs()).arg(key->tailMs()).arg(key->timeoutS());
}

// The methods the line was given, in order. Tests compare the whole list, so a method set once too
// often fails just as a missing one does.
QStringList methodTexts(const FakeKeyingLine& line) {
    QStringList texts;
    for (const PttMethod& m : line.methodsSet) texts << pttMethodText(m);
    return texts;
}

} // namespace

// Drives the transmitter dialog and the TX indicator through a real window on top of fakes. Each
// test builds its own window and fakes, so no state passes between them. The usual path is to open
// the dialog, collect its widgets in DialogFields, change them and click a button, then read the
// outcome from the fake keying line, the session's key timing or the indicator. Nothing answers a
// key request or a held test until the test does so itself, which lets the states in between be
// checked.
class TransmitterWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void menuItemOpensTheDialogFilled();
    void fieldsMakeTheMethodText_data();
    void fieldsMakeTheMethodText();
    void okAppliesCancelDoesNot();
    void testShowsTheAnswerAndWaitsOffTheAir();
    void indicatorFollowsTheKey();
    void keyingKeptWithoutAKeyingLine();
};

// Opens the window from a settings directory of its own, gives the session a method and timing,
// and expects the dialog to show exactly those.
void TransmitterWindowTest::menuItemOpensTheDialogFilled() {
    FakeServices fakes;
    QTemporaryDir dir;
    // Declared after the fakes and the directory, so it is destroyed before them.
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    const WindowControls& c = controlsOf(*form);
    QStringList items;
    for (const QAction* action : c.fileMenu->actions()) items << action->text();
    // The whole menu is compared. A separator has an empty text and would add an entry, so it
    // would fail here too.
    QCOMPARE(items, (QStringList{"Transmitter…", "E&xit"}));
    QCOMPARE(c.transmitterAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    QVERIFY(c.transmitterAction->isEnabled());

    // Set before the dialog opens, since these are the values its fields are expected to start
    // with. No two of the numbers are alike, so a mix-up of fields would show.
    form->session().setKeyingMethod(method("rig:1035:/dev/ttyUSB0:4800"));
    form->session().setKeyTiming(150, 300, 0);
    // Goes through the shortcut; the menu action itself is triggered further down. The dialog must
    // open without blocking, or the test would not get past this line.
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
    DialogFields d(*form);
    QVERIFY(d.complete());
    QCOMPARE(d.dialog->windowTitle(), QStringLiteral("Transmitter"));
    QVERIFY(d.dialog->isVisible());
    QCOMPARE(d.dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(d.kind->currentText(), QStringLiteral("Radio (CAT, Hamlib model)"));
    // Each of the ten kinds is chosen by at least one row of fieldsMakeTheMethodText_data(). A new
    // kind changes this count and needs a row there.
    QCOMPARE(d.kind->count(), 10);
    QCOMPARE(d.address->text(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(d.number->value(), 1035);
    QCOMPARE(d.baud->currentText(), QStringLiteral("4800"));
    QCOMPARE(d.methodText->text(), QStringLiteral("rig:1035:/dev/ttyUSB0:4800"));
    QCOMPARE(d.shownFields(), QStringLiteral("Serial device, Hamlib model, Baud rate"));
    QCOMPARE(d.leadIn->value(), 150);
    QCOMPARE(d.tail->value(), 300);
    // The time-out of 0 set above is shown as a word, not as a number.
    QCOMPARE(d.timeout->text(), QStringLiteral("None"));
    // Every field is named, and its label leads to it.
    QStringList named;
    // The element type is spelled out because the fields are of different widget classes, from
    // which no common type can be deduced.
    for (QWidget* field : std::initializer_list<QWidget*>{d.kind, d.address, d.number, d.baud, d.leadIn, d.tail,
                                                          d.timeout}) {
        named << field->accessibleName();
        const QList<QLabel*> labels = d.dialog->findChildren<QLabel*>();
        QVERIFY2(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) { return label->buddy() == field; }),
                 qPrintable(field->objectName()));
    }
    QCOMPARE(named, (QStringList{"Keying", "Serial device", "Hamlib model", "Baud rate", "Lead-in", "Tail", "Time-out"}));
    QCOMPARE(d.testResult->accessibleName(), QStringLiteral("Test result"));

    // The menu item again brings the same dialog forward.
    c.transmitterAction->trigger();
    QCOMPARE(form->findChildren<QDialog*>("transmitterDialog").size(), 1);
    // The dialog is deleted later from the event loop, hence the retrying check below. From then
    // on the pointers in `d` dangle and must not be used.
    d.cancel()->click();
    QTRY_VERIFY(!form->findChild<QDialog*>("transmitterDialog")); // gone when closed
    // The one entry is the method set at the top: opening, reopening and cancelling add none.
    QCOMPARE(methodTexts(fakes.keyingLine), QStringList{"rig:1035:/dev/ttyUSB0:4800"});
}

// One row for each choice of fields. An empty `baud` leaves that combo alone, while an empty
// `address` is really entered as empty. `fields` is the expected result of shownFields().
void TransmitterWindowTest::fieldsMakeTheMethodText_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("number"); // -1: left as the kind shows it
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("text"); // the method text, or the start of the error
    QTest::addColumn<bool>("valid");
    const QString rig = QStringLiteral("Radio (CAT, Hamlib model)");
    QTest::newRow("none") << "None (VOX or by hand)" << "" << -1 << "" << "" << "none" << true;
    // The port is not entered: 4532 has to come from choosing the kind.
    QTest::newRow("rigctld, its default port") << "rigctld" << "localhost" << -1 << "" << "Host, Port"
                                               << "rigctld:localhost:4532" << true;
    // The address has colons of its own, so the method text puts it in brackets to keep the port
    // apart.
    QTest::newRow("rigctld, IPv6, another port") << "rigctld" << "::1" << 4533 << "" << "Host, Port"
                                                 << "rigctld:[::1]:4533" << true;
    QTest::newRow("rigctld, no host") << "rigctld" << "" << -1 << "" << "Host, Port"
                                      << "\"rigctld::4532\": the rigctld host is missing" << false;
    // The model's own rate leaves the baud part out of the text altogether; the next row has it as
    // ":9600".
    QTest::newRow("radio, model's own rate") << rig << "/dev/ttyUSB0" << 1035 << "Model's own"
                                             << "Serial device, Hamlib model, Baud rate" << "rig:1035:/dev/ttyUSB0" << true;
    QTest::newRow("radio at 9600 baud") << rig << "/dev/ttyUSB0" << 3073 << "9600"
                                        << "Serial device, Hamlib model, Baud rate" << "rig:3073:/dev/ttyUSB0:9600"
                                        << true;
    QTest::newRow("radio, no device") << rig << "" << 1035 << "Model's own" << "Serial device, Hamlib model, Baud rate"
                                      << "\"rig:1035:\": the rig's serial device is missing" << false;
    // Taken as it stands, this text would read as device /dev/a at 9600 baud, a different method
    // from the one entered, so it has to be refused.
    QTest::newRow("radio, a colon in the device") << rig << "/dev/a:9600" << 1035 << "Model's own"
                                                  << "Serial device, Hamlib model, Baud rate"
                                                  << "\"rig:1035:/dev/a:9600\": a \":\" in the device name" << false;
    QTest::newRow("serial RTS, blanks trimmed") << "Serial RTS" << " /dev/ttyS0 " << -1 << "" << "Serial device"
                                                << "rts:/dev/ttyS0" << true;
    QTest::newRow("serial DTR") << "Serial DTR" << "/dev/ttyS0" << -1 << "" << "Serial device" << "dtr:/dev/ttyS0"
                                << true;
    QTest::newRow("serial RTS keyed low") << "Serial RTS, keyed low" << "/dev/ttyS0" << -1 << "" << "Serial device"
                                          << "-rts:/dev/ttyS0" << true;
    QTest::newRow("serial DTR keyed low") << "Serial DTR, keyed low" << "/dev/ttyS0" << -1 << "" << "Serial device"
                                          << "-dtr:/dev/ttyS0" << true;
    QTest::newRow("serial DTR, no device") << "Serial DTR" << "" << -1 << "" << "Serial device"
                                           << "\"dtr:\": the serial device is missing" << false;
    QTest::newRow("CM108, its default pin") << "CM108 GPIO" << "/dev/hidraw0" << -1 << "" << "hidraw device, GPIO pin"
                                            << "cm108:/dev/hidraw0:3" << true;
    // The spin box limits what setValue() takes: 9 becomes 8, and the text stays valid.
    QTest::newRow("CM108, pin past 8 held at 8") << "CM108 GPIO" << "/dev/hidraw1" << 9 << ""
                                                 << "hidraw device, GPIO pin" << "cm108:/dev/hidraw1:8" << true;
    // No device is needed, so the address field is hidden and an empty address is no error. In the
    // next row the leading "-" stands for keyed low.
    QTest::newRow("GPIO line") << "GPIO line" << "" << 17 << "" << "GPIO line" << "gpio:17" << true;
    QTest::newRow("GPIO line keyed low") << "GPIO line, keyed low" << "" << 23 << "" << "GPIO line" << "-gpio:23"
                                         << true;
}

// Fills the dialog from one row, then checks the fields shown, the text made and whether the
// buttons can be used.
void TransmitterWindowTest::fieldsMakeTheMethodText() {
    QFETCH(QString, kind);
    QFETCH(QString, address);
    QFETCH(int, number);
    QFETCH(QString, baud);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    WindowUnderTest t;
    t.form->openTransmitterDialog();
    DialogFields d(*t.form);
    QVERIFY(d.complete());
    // The kind comes first, because rows with -1 expect the number it puts in, and a number
    // entered later must meet that kind's range.
    QVERIFY(d.chooseKind(kind));
    d.address->setText(address);
    if (number >= 0) d.number->setValue(number);
    if (!baud.isEmpty()) d.baud->setCurrentIndex(d.baud->findText(baud));
    // QTEST reads the "fields" column itself, which is why it is not fetched above.
    QTEST(d.shownFields(), "fields");
    // An error is compared by its start only, so its wording may go on after the part in the
    // table.
    if (valid)
        QCOMPARE(d.methodText->text(), text);
    else
        QVERIFY2(d.methodText->text().startsWith(text), qPrintable(d.methodText->text()));
    // Neither OK nor Test may be available for a text that does not parse.
    QCOMPARE(d.ok()->isEnabled(), valid);
    QCOMPARE(d.test->isEnabled(), valid);
    // Parsing the text and writing it again must give the same text. Valid rows only, as an error
    // gives no method to dereference.
    if (valid) QCOMPARE(d.methodText->text(), pttMethodText(*parsePttMethod(d.methodText->text())));
}

// Opens the dialog three times on one window: cancelled, accepted with changes, accepted without
// any.
void TransmitterWindowTest::okAppliesCancelDoesNot() {
    WindowUnderTest t;
    FakeKeyingLine& line = t.fakes->keyingLine;
    ToneSession& session = t.form->session();
    QCOMPARE(timing(session), QStringLiteral("200/100/180"));

    t.form->openTransmitterDialog();
    DialogFields d(*t.form);
    QVERIFY(d.complete());
    QCOMPARE(d.kind->currentText(), QStringLiteral("None (VOX or by hand)"));
    QVERIFY(d.chooseKind("Serial DTR, keyed low"));
    d.address->setText("/dev/ttyUSB1");
    d.leadIn->setValue(50);
    // Both the method and the lead-in were changed, so the checks below cover both halves of what
    // OK would apply.
    d.cancel()->click();
    QCOMPARE(methodTexts(line), QStringList());
    QCOMPARE(timing(session), QStringLiteral("200/100/180"));
    // isHidden() reads the indicator's own state, so it also works when the window is not on
    // screen.
    QVERIFY(controlsOf(*t.form).txIndicator->isHidden());

    t.form->openTransmitterDialog();
    DialogFields again(*t.form);
    QVERIFY(again.complete());
    QVERIFY(again.dialog != d.dialog || d.dialog->isHidden());
    QCOMPARE(again.kind->currentText(), QStringLiteral("None (VOX or by hand)")); // nothing of the cancelled one
    QCOMPARE(again.leadIn->value(), 200);
    QVERIFY(again.chooseKind("CM108 GPIO"));
    again.address->setText("/dev/hidraw2");
    again.number->setValue(5);
    again.leadIn->setValue(2000);
    again.tail->setValue(0);
    // Zero is a value to be kept, not a request for the default: the timing must read 2000/0/0
    // afterwards.
    again.timeout->setValue(0);
    again.ok()->click();
    QCOMPARE(methodTexts(line), QStringList{"cm108:/dev/hidraw2:5"});
    QCOMPARE(timing(session), QStringLiteral("2000/0/0"));
    const QLabel* indicator = controlsOf(*t.form).txIndicator;
    // The indicator appears with the method, before anything is keyed.
    QVERIFY(!indicator->isHidden());
    QVERIFY2(indicator->toolTip().contains("cm108:/dev/hidraw2:5"), qPrintable(indicator->toolTip()));
    QCOMPARE(indicator->accessibleName(), QStringLiteral("Transmitter not keyed"));

    // OK with nothing changed sets no method again.
    t.form->openTransmitterDialog();
    DialogFields unchanged(*t.form);
    QVERIFY(unchanged.complete());
    // The dialog starts from the method just applied, so OK has nothing new to set and the list
    // below keeps its single entry.
    QCOMPARE(unchanged.methodText->text(), QStringLiteral("cm108:/dev/hidraw2:5"));
    unchanged.ok()->click();
    QCOMPARE(methodTexts(line), QStringList{"cm108:/dev/hidraw2:5"});
    QCOMPARE(t.fakes->messages.shown, QStringList());
}

void TransmitterWindowTest::testShowsTheAnswerAndWaitsOffTheAir() {
    WindowUnderTest t;
    FakeKeyingLine& line = t.fakes->keyingLine;
    // The fake now keeps each answer back until answerTest(), so the state while a test runs can
    // be looked at.
    line.holdTests = true;
    t.form->openTransmitterDialog();
    DialogFields d(*t.form);
    QVERIFY(d.complete());
    QVERIFY(d.chooseKind("Serial RTS"));
    d.address->setText("/dev/ttyS1");

    d.test->click();
    QCOMPARE(line.testsAsked, std::vector<QString>{"rts:/dev/ttyS1 for 1000 ms"});
    QVERIFY(!d.test->isEnabled()); // while the test runs
    // click() on a disabled button does nothing, so the count stays at 1.
    d.test->click();
    QCOMPARE(line.testsAsked.size(), 1u);
    line.answerTest();
    QCOMPARE(d.testResult->text(), QStringLiteral("OK: tested rts:/dev/ttyS1 for 1000 ms"));
    QVERIFY(d.test->isEnabled());
    // Makes the next answer a failure; the button must come back after a failure as it did after a
    // success.
    line.testOk = false;
    d.test->click();
    line.answerTest();
    QCOMPARE(d.testResult->text(), QStringLiteral("Failed: tested rts:/dev/ttyS1 for 1000 ms"));
    QCOMPARE(methodTexts(line), QStringList()); // a test sets no method

    // On the air the session holds the key: the test is refused.
    t.form->toggle();
    play(*t.fakes, 10);
    QVERIFY(t.form->session().onAir());
    d.test->click();
    // Still the two tests from before: the refusal comes from the window and never reaches the
    // line. The button stays enabled, so the user can try again later.
    QCOMPARE(line.testsAsked.size(), 2u);
    QVERIFY2(d.testResult->text().contains("on the air"), qPrintable(d.testResult->text()));
    QVERIFY(d.test->isEnabled());
    t.form->toggle();
    play(*t.fakes, 10);
    QVERIFY(!t.form->session().onAir());
    d.test->click();
    // Off the air the same click is passed on again. This third test is left unanswered when the
    // window goes.
    QCOMPARE(line.testsAsked.size(), 3u);
}

// The key as the fake line answers it: asked for at the start, on, then released a tail after the stop.
void TransmitterWindowTest::indicatorFollowsTheKey() {
    WindowUnderTest t;
    FakeKeyingLine& line = t.fakes->keyingLine;
    ToneSession& session = t.form->session();
    // Set through the window here and through the session further down; the indicator has to
    // follow both.
    t.form->setKeyingMethod(method("rigctld:radio.local:4532"));
    const QLabel* indicator = controlsOf(*t.form).txIndicator;
    QVERIFY(!indicator->isHidden());
    QCOMPARE(indicator->text(), QStringLiteral("TX"));
    QCOMPARE(indicator->toolTip(), QStringLiteral("Transmitter keying: rigctld:radio.local:4532"));
    QCOMPARE(indicator->accessibleName(), QStringLiteral("Transmitter not keyed"));
    // Kept to check at the end that the keyed colours are taken off completely.
    const QString notKeyedStyle = indicator->styleSheet();

    t.form->toggle();
    // 50 ms go by in silence, as no sound may go out before the key is reported on.
    QCOMPARE(soundingFrames(play(*t.fakes, 50)), 0);
    // `pending` holds requests not yet answered: true asks for the key, false for its release.
    QCOMPARE(line.pending, std::deque<bool>{true});
    QCOMPARE(indicator->accessibleName(), QStringLiteral("Transmitter not keyed")); // asked, not yet on
    // The first argument is not the key's state: the release below is answered with true as well.
    // The indicator is read only after settle().
    line.answer(true, t.fakes->timers.nowNs());
    settle();
    QCOMPARE(indicator->accessibleName(), QStringLiteral("Transmitter keyed"));
    QVERIFY2(indicator->styleSheet().contains("red") && indicator->styleSheet().contains("white"),
             qPrintable(indicator->styleSheet()));
    // 300 ms reach past the default lead-in of 200 ms, leaving about 100 ms in which the tone must
    // be heard.
    QVERIFY(soundingFrames(play(*t.fakes, 300)) > 0); // after the lead-in
    QVERIFY(session.playing());

    // Released a tail after the last sample heard; keyed until the release is answered.
    t.form->toggle();
    // One block lets the tone stop. The release must not be asked for yet, as the tail has only
    // begun.
    play(*t.fakes, 10);
    QVERIFY(line.pending.empty());
    // The tail is read from the key, not written as 100, so the test holds if the default changes.
    play(*t.fakes, session.transmitterKey()->tailMs());
    QCOMPARE(line.pending, std::deque<bool>{false});
    QCOMPARE(indicator->accessibleName(), QStringLiteral("Transmitter keyed"));
    line.answer(true, t.fakes->timers.nowNs());
    settle();
    QCOMPARE(indicator->accessibleName(), QStringLiteral("Transmitter not keyed"));
    QCOMPARE(indicator->styleSheet(), notKeyedStyle);

    // A method set on the session by anyone shows at once.
    session.setKeyingMethod(method("rts:/dev/ttyUSB0"));
    QCOMPARE(indicator->toolTip(), QStringLiteral("Transmitter keying: rts:/dev/ttyUSB0"));

    // No method: nothing is keyed, and the indicator goes.
    t.form->setKeyingMethod(PttMethod{});
    QVERIFY(indicator->isHidden());
    QCOMPARE(t.fakes->messages.shown, QStringList());
}

// A session without a keying line (none was made at start-up): the menu item is off, the indicator hidden,
// and what the file says of the keying is written back as it was.
void TransmitterWindowTest::keyingKeptWithoutAKeyingLine() {
    QTemporaryDir dir;
    // Each value differs from the defaults of 200/100/180, so a line rewritten from defaults would
    // be noticed.
    const QByteArray keying = "PTT=-gpio:17\r\nPTTLEAD=300\r\nPTTTAIL=2000\r\nTXTIMEOUT=0\r\n";
    // The unusable lead-in comes first and the good one later; the good one must hold, and the bad
    // one must not be written back among the keying lines.
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"), "FTONE=1500\r\nPTTLEAD=x\r\n" + keying));
    {
        // These live in an inner block, so the window is gone before the file is read again. It is
        // declared last and so destroyed before the fakes.
        SessionFakes fakes;
        FakeSoundCards soundCards;
        // Only three services are given; the keying line is the one left out.
        auto form = std::make_unique<MainWindow>(WindowServices{fakes.session, fakes.messages, soundCards});
        form->settingsDir = dir.path();
        form->settingsFileExisted = true;
        form->show();
        // Applies the file at once, without waiting for the window to become active.
        form->applySettingsOnce();
        QVERIFY(!controlsOf(*form).transmitterAction->isEnabled());
        QVERIFY(controlsOf(*form).txIndicator->isHidden());
        // Called directly, past the disabled menu item: it must open nothing and, as checked
        // below, show no message.
        form->openTransmitterDialog();
        QVERIFY(!form->findChild<QDialog*>("transmitterDialog"));
        // The settings have to be written by the time close() returns; the file is read right
        // after this block.
        QVERIFY(form->close());
        QCOMPARE(fakes.messages.shown, QStringList());
    }
    const QByteArray written = readBytes(dir.filePath("Pelmora.ini"));
    // The keying lines must come back byte for byte, between an empty DEVICE line and the default
    // signalling lines. What stands before DEVICE is not compared.
    QVERIFY2(written.endsWith("\r\nDEVICE=\r\n" + keying + kDefaultSignallingLines.toUtf8()), written.constData());
}

QTEST_MAIN(TransmitterWindowTest)
#include "TransmitterWindowTest.moc"
