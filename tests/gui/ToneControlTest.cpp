// The tone buttons and the Start/Stop toggle, driven through the window's own handlers with a fake
// sound device: guards, toggling, the free-tone text, the tone-length timer and failed opens.
#include "ToneDriving.h"
#include "app/SpinEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

// Drives a real window against a fake device, fake timers and a recorded message list, then checks
// what the clicks left behind. Each test sets up controls or the device's answer, calls a click
// handler directly, lets Settle run and compares engine state, device counts and widgets. Tests
// with a _data partner run once per row, and each row gets its own window and fakes, so open
// counts start at zero. Two ideas run through the tests: a refused click leaves the sound as it
// was, and a click on a tone button during playback stops the tone instead of switching to the new
// one.
class ToneControlTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<FormUnderTest>(); }
    void cleanup() { t_.reset(); }
    void guardsRefuseBothWays_data();
    void guardsRefuseBothWays();
    void emptyFreeToneBlocksKeysUntilAnotherToneIsChosen();
    void toneButtonWhilePlayingStopsAndSelects();
    void sameKeyStartsStopsAndRecordsAgain();
    void freeToneTextStaysParseable_data();
    void freeToneTextStaysParseable();
    void lengthTimerArmedForPositiveLength_data();
    void lengthTimerArmedForPositiveLength();
    void failedOpenIsReportedAndStaysIdle_data();
    void failedOpenIsReportedAndStaysIdle();

  private:
    TForm1& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    bool Playing() { return form().engine.sweep_running; }
    // Holds a window only between init and cleanup, and form() and fakes() dereference it without
    // a check. Qt calls the _data functions before init, so those must not use either.
    std::unique_ptr<FormUnderTest> t_;
};

namespace {
enum Guard { SpacingRuns, FreeToneEmpty, FreeToneEmptyKeySelected, BothChannelsOff };
}

void ToneControlTest::guardsRefuseBothWays_data() {
    QTest::addColumn<int>("guard");
    QTest::addColumn<bool>("playing");
    const std::pair<const char*, Guard> guards[] = {
        {"spacing runs", SpacingRuns},
        {"free tone empty", FreeToneEmpty},
        {"free tone empty, key selected", FreeToneEmptyKeySelected},
        {"both channels off", BothChannelsOff}};
    // Each guard gets an idle and a playing row, because the toggle must be refused as a stop as
    // well as a start.
    for (const auto& [name, guard] : guards) {
        QTest::addRow("%s, idle", name) << int(guard) << false;
        QTest::addRow("%s, playing", name) << int(guard) << true;
    }
}

void ToneControlTest::guardsRefuseBothWays() {
    QFETCH(int, guard);
    QFETCH(bool, playing);
    if (playing) {
        form().ButtonToneClick(); // the free tone, 1000 Hz
        Settle();
        QVERIFY(Playing());
    }
    switch (guard) {
    case SpacingRuns:
        // The timer is switched on directly instead of by letting a tone run out, so the spacing
        // is active even in the idle row.
        form().MMTimerSpacing->SetInterval(1000);
        form().MMTimerSpacing->SetEnabled(true);
        break;
    case FreeToneEmpty:
        form().edtF1->clear();
        break;
    case FreeToneEmptyKeySelected:
        form().edtF1->clear();
        // Set in the field, not by a click, so nothing is recorded in EditDTMF. The free tone is
        // still the selected type, and a selected key must not get round its empty text.
        form().DtmfKeyIndex = 5;
        break;
    case BothChannelsOff:
        form().chkLeft->setChecked(false);
        form().chkRight->setChecked(false);
        break;
    }
    // Taken after the set-up, so the device calls of the tone already playing are not held against
    // the refused click.
    const std::size_t calls = fakes().device.calls.size();
    const bool lengthArmed = form().MMTimerDuree->Enabled();

    form().btnStartClick();
    Settle();

    QCOMPARE(Playing(), playing);
    QCOMPARE(fakes().device.calls.size(), calls); // no open, no reset
    QCOMPARE(form().MMTimerDuree->Enabled(), lengthArmed);
    QCOMPARE(fakes().messages.shown, QStringList{});
    QCOMPARE(form().EditDTMF->text(), QString());
}

// A key press does not leave the free-tone type, so the empty box goes on blocking keys. Choosing
// 1750 Hz changes the type and lifts the block, although edtF1 is still empty.
void ToneControlTest::emptyFreeToneBlocksKeysUntilAnotherToneIsChosen() {
    form().edtF1->clear();
    form().ButtonToneClick();
    for (int k = 1; k <= 16; ++k) {
        form().KeypadClick(k);
        QCOMPARE(form().DtmfKeyIndex, k); // stored though refused
    }
    QCOMPARE(fakes().device.opens, 0);

    form().ButtonTone1750Click();
    Settle();
    QVERIFY(Playing());
    QCOMPARE(form().engine.generator.f_min, 1750.0);
    form().btnStartClick();
    // Checked without Settle: the stop has to be complete when the click returns.
    QVERIFY(!Playing());

    form().KeypadClick(5); // "4"
    Settle();
    QVERIFY(Playing());
    // Just the one digit: none of the sixteen refused presses was recorded.
    QCOMPARE(form().EditDTMF->text(), QStringLiteral("4"));
    QCOMPARE(fakes().device.opens, 2);
}

void ToneControlTest::toneButtonWhilePlayingStopsAndSelects() {
    form().CtcssClick(3);
    Settle();
    QVERIFY(Playing());
    QCOMPARE(form().engine.generator.f_min, 71.9);

    form().CtcssClick(9);
    Settle();
    QVERIFY(!Playing());
    QCOMPARE(form().TypeTone, 9);
    // Still one open: the click on 9 stopped tone 3 and stored the new choice, and it takes the
    // next click to play it.
    QCOMPARE(fakes().device.opens, 1);
    QVERIFY(!form().MMTimerDuree->Enabled());

    form().CtcssClick(9);
    Settle();
    QVERIFY(Playing());
    QCOMPARE(form().engine.generator.f_min, 88.5);
    QCOMPARE(fakes().device.opens, 2);
    // The first device was closed before the second was opened.
    QCOMPARE(fakes().device.most_open_at_once, 1);
}

void ToneControlTest::sameKeyStartsStopsAndRecordsAgain() {
    // A failed check in here returns from the lambda only; the test is marked as failed but runs
    // on. isHidden reads the widget's own state, so the result does not depend on the window being
    // shown.
    auto expectIdle = [this] {
        QVERIFY(!Playing());
        QCOMPARE(form().btnStart->text(), QStringLiteral("&Start"));
        QVERIFY(!form().ImageLedOFF->isHidden());
        QVERIFY(form().ImageLEDON->isHidden());
        QVERIFY(form().edtF1->isEnabled());
    };
    auto expectPlaying = [this] {
        QVERIFY(Playing());
        QCOMPARE(form().btnStart->text(), QStringLiteral("&STOP"));
        QVERIFY(form().ImageLedOFF->isHidden());
        QVERIFY(!form().ImageLEDON->isHidden());
        QVERIFY(!form().edtF1->isEnabled());
    };
    expectIdle();
    form().ButtonBClick();
    Settle();
    expectPlaying();
    QCOMPARE(form().engine.generator.f_min, 770.0);
    QCOMPARE(form().engine.generator.f_min_bis, 1633.0);
    QCOMPARE(form().EditDTMF->text(), QStringLiteral("B"));

    form().ButtonBClick();
    Settle();
    expectIdle();
    QCOMPARE(form().EditDTMF->text(), QStringLiteral("B"));

    form().ButtonBClick();
    Settle();
    expectPlaying();
    // Starting records the key and stopping does not, so three presses give two letters.
    QCOMPARE(form().EditDTMF->text(), QStringLiteral("BB"));
}

void ToneControlTest::freeToneTextStaysParseable_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a letter") << "12a"
                              << "1000";
    QTest::newRow("a lone minus") << "-"
                                  << "1000";
    QTest::newRow("exponent without digits yet") << "1.5e"
                                                 << "1000";
    QTest::newRow("a comma") << "1,5"
                             << "1000";
    // Empty text is accepted, unlike the other unparseable entries, which fall back to the 1000 a
    // new window holds. The guards then refuse to play it.
    QTest::newRow("cleared") << ""
                             << "";
    QTest::newRow("exponent") << "1.5e3"
                              << "1.5e3";
    QTest::newRow("trailing point") << "440."
                                    << "440.";
}

void ToneControlTest::freeToneTextStaysParseable() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    form().edtF1->setText(typed);
    QCOMPARE(form().edtF1->text(), expected);
}

void ToneControlTest::lengthTimerArmedForPositiveLength_data() {
    QTest::addColumn<QString>("length");
    QTest::addColumn<unsigned>("openResult");
    QTest::addColumn<int>("armedWith"); // -1: not armed
    QTest::newRow("500") << "500" << 0u << 500;
    QTest::newRow("0: continuous") << "0" << 0u << -1;
    QTest::newRow("negative: continuous") << "-200" << 0u << -1;
    QTest::newRow("no number: continuous") << "1x" << 0u << -1;
    QTest::newRow("out of range, not yet clamped") << "2500" << 0u << 2500;
    QTest::newRow("device busy: armed all the same") << "700" << 4u << 700;
}

void ToneControlTest::lengthTimerArmedForPositiveLength() {
    QFETCH(QString, length);
    QFETCH(unsigned, openResult);
    QFETCH(int, armedWith);
    // setText puts the raw text in the box, so "1x" and 2500 reach the start code as typed.
    form().SpinEditDuree->setText(length);
    fakes().device.open_result = openResult;
    form().CtcssClick(20);
    Settle();
    QCOMPARE(Playing(), openResult == 0);
    QCOMPARE(form().MMTimerDuree->Enabled(), armedWith > 0);
    QCOMPARE(PendingDelay(fakes(), form().MMTimerDuree), armedWith);
    // The interval is compared for armed rows only. For the others the pending delay of -1 already
    // shows that no event is waiting.
    if (armedWith > 0) QCOMPARE(form().MMTimerDuree->Interval(), armedWith);
}

void ToneControlTest::failedOpenIsReportedAndStaysIdle_data() {
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<QString>("locale");
    // 0 means no key: the row presses the 1750 Hz button, which records nothing.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("format refused")
        << 32u << "en_US" << 0
        << "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, 44.1KHz audio"
        << "";
    QTest::newRow("format refused, decimal comma")
        << 32u << "fr_FR" << 0
        << "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, 44,1KHz audio"
        << "";
    QTest::newRow("no such device") << 2u << "en_US" << 0
                                    << "Error on opening sound card\rdevice ID out of range"
                                    << "";
    QTest::newRow("a key is recorded all the same")
        << 4u << "en_US" << 16 << "Error on opening sound card\rdevice already allocated"
        << "D";
}

void ToneControlTest::failedOpenIsReportedAndStaysIdle() {
    QFETCH(unsigned, code);
    QFETCH(QString, locale);
    QFETCH(int, key);
    QFETCH(QString, message);
    QFETCH(QString, recorded);
    const QLocale before;
    // Set before the click because the window already exists: the decimal comma in "44,1KHz" has
    // to come from the locale in force when the open fails.
    QLocale::setDefault(QLocale(locale));
    fakes().device.open_result = code;
    if (key)
        form().KeypadClick(key);
    else
        form().ButtonTone1750Click();
    Settle();
    // Restored before the first check, since a failing check leaves the function and would pass
    // the row's locale on to later rows.
    QLocale::setDefault(before);

    // Comparing the whole list also proves that the failure is reported exactly once.
    QCOMPARE(fakes().messages.shown, QStringList{"warning: " + message});
    QVERIFY(!Playing());
    QVERIFY(form().engine.closed);
    QCOMPARE(form().btnStart->text(), QStringLiteral("&Start"));
    QVERIFY(form().ImageLEDON->isHidden());
    QVERIFY(form().edtF1->isEnabled());
    QCOMPARE(form().EditDTMF->text(), recorded);

    // Nothing is left half open: the next press tries again.
    fakes().device.open_result = 0;
    form().btnStartClick();
    Settle();
    QVERIFY(Playing());
    // The refused attempt is not counted as an open, so the successful retry is the first.
    QCOMPARE(fakes().device.opens, 1);
}

QTEST_MAIN(ToneControlTest)
#include "ToneControlTest.moc"
