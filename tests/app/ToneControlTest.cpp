// The tone buttons and the Start/Stop toggle, driven through the window's own handlers with a fake
// sound device: guards, toggling, the free-tone text, the tone-length timer and failed opens.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"
#include "app/SpinEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

// Presses the window's handlers directly and follows each press through the session to the fake
// device. A press that should start a tone is followed by settle() before its outcome is checked.
// The outcome is read in several places, which have to agree: the session's output and selection,
// the number of device opens, the timers, the messages shown and the text in the recorder edit.
// The window and its fakes live in one shared holder that is replaced around each test.
class ToneControlTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls init() and cleanup() around each data row as well as each plain test, so no
    // selection, text or timer passes from one row to the next.
    void init() { t_ = std::make_unique<WindowUnderTest>(); }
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
    MainWindow& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    // Asks the session's output and not the Start button, so the button's text can be checked
    // against it.
    bool isPlaying() { return form().session().output().playing; }
    // Set only between init() and cleanup(); form() and fakes() dereference it unchecked.
    std::unique_ptr<WindowUnderTest> t_;
};

namespace {
// Written to the table as an int, which Qt Test can store without the enum being registered as a
// meta type.
enum Guard { kSpacingRuns, kFreeToneEmpty, kFreeToneEmptyKeySelected, kBothChannelsOff };
}

void ToneControlTest::guardsRefuseBothWays_data() {
    QTest::addColumn<int>("guard");
    QTest::addColumn<bool>("playing");
    const std::pair<const char*, Guard> guards[] = {
        {"spacing runs", kSpacingRuns},
        {"free tone empty", kFreeToneEmpty},
        {"free tone empty, key selected", kFreeToneEmptyKeySelected},
        {"both channels off", kBothChannelsOff}};
    // Crosses four guards with two states, eight rows: a guard must refuse to stop a tone just as
    // it refuses to start one.
    for (const auto& [name, guard] : guards) {
        QTest::addRow("%s, idle", name) << int(guard) << false;
        QTest::addRow("%s, playing", name) << int(guard) << true;
    }
}

void ToneControlTest::guardsRefuseBothWays() {
    QFETCH(int, guard);
    QFETCH(bool, playing);
    // The tone has to start before the guard is set up, or the guard would refuse this start too.
    if (playing) {
        form().playFreeTone(); // the free tone, 1000 Hz
        settle();
        QVERIFY(isPlaying());
    }
    switch (guard) {
    case kSpacingRuns:
        // With 1000 ms to go, the timer is still running when toggle() is called right after.
        form().session().spacingTimer()->setInterval(1000);
        form().session().spacingTimer()->setEnabled(true);
        break;
    case kFreeToneEmpty:
        // The edit is disabled while a tone plays, but clear() called from code empties it all the
        // same.
        controlsOf(form()).freeToneEdit->clear();
        break;
    case kFreeToneEmptyKeySelected:
        controlsOf(form()).freeToneEdit->clear();
        // Moves the selection from the free tone to a key, to show that the empty edit still
        // blocks toggle() when the chosen tone is not the free one.
        form().playDtmfKey(5); // refused, but chosen
        break;
    case kBothChannelsOff:
        controlsOf(form()).leftChannelCheck->setChecked(false);
        controlsOf(form()).rightChannelCheck->setChecked(false);
        break;
    }
    // Taken after the guard is set up, so device calls made by the preparation do not count as
    // made by toggle().
    const std::size_t calls = fakes().device.calls.size();
    const bool lengthArmed = form().session().toneLengthTimer()->enabled();

    form().toggle();
    settle();

    QCOMPARE(isPlaying(), playing);
    QCOMPARE(fakes().device.calls.size(), calls); // no open, no reset
    QCOMPARE(form().session().toneLengthTimer()->enabled(), lengthArmed);
    // The refusal is silent, and the key refused during the preparation has left nothing in the
    // recorder.
    QCOMPARE(fakes().messages.shown, QStringList{});
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QString());
}

void ToneControlTest::emptyFreeToneBlocksKeysUntilAnotherToneIsChosen() {
    controlsOf(form()).freeToneEdit->clear();
    // Makes the free tone the selection while its edit is empty; the keys that follow are refused
    // even though each becomes the selection itself.
    form().playFreeTone();
    for (int k = 1; k <= 16; ++k) {
        form().playDtmfKey(k);
        QCOMPARE(form().session().selection(), ToneSelection::dtmfKey(k)); // chosen though refused
    }
    QCOMPARE(fakes().device.opens, 0);

    // The burst lifts the block without the edit being filled: afterwards the same key that was
    // refused above plays.
    form().playBurst();
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(form().session().output().generator.frequency, 1750.0);
    form().toggle();
    QVERIFY(!isPlaying());

    // Keys are numbered along the rows of the keypad, 1 2 3 A and then 4 5 6 B, so key 5 is "4"
    // and key 8 is "B".
    form().playDtmfKey(5); // "4"
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("4"));
    // One open for the burst and one for the key; the sixteen refused presses have added none.
    QCOMPARE(fakes().device.opens, 2);
}

void ToneControlTest::toneButtonWhilePlayingStopsAndSelects() {
    form().playCtcss(3);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(form().session().output().generator.frequency, 71.9);

    // A different tone pressed during playback only stops the old one and becomes the selection;
    // it takes a second press to hear it. The number of opens therefore stays at 1 here.
    form().playCtcss(9);
    settle();
    QVERIFY(!isPlaying());
    QCOMPARE(form().session().selection(), ToneSelection::ctcss(9));
    QCOMPARE(fakes().device.opens, 1);
    QVERIFY(!form().session().toneLengthTimer()->enabled());

    form().playCtcss(9);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(form().session().output().generator.frequency, 88.5);
    QCOMPARE(fakes().device.opens, 2);
    // The device from the first tone was closed before the second was opened.
    QCOMPARE(fakes().device.mostOpenAtOnce, 1);
}

void ToneControlTest::sameKeyStartsStopsAndRecordsAgain() {
    // A failed check inside these lambdas records the failure but returns only from the lambda, so
    // the test itself runs on. isHidden() is asked because it tells a widget's own state whether
    // or not the window is shown.
    auto expectIdle = [this] {
        QVERIFY(!isPlaying());
        QCOMPARE(controlsOf(form()).startButton->text(), QStringLiteral("&Start"));
        QVERIFY(!controlsOf(form()).ledOffImage->isHidden());
        QVERIFY(controlsOf(form()).ledOnImage->isHidden());
        QVERIFY(controlsOf(form()).freeToneEdit->isEnabled());
    };
    auto expectPlaying = [this] {
        QVERIFY(isPlaying());
        QCOMPARE(controlsOf(form()).startButton->text(), QStringLiteral("&STOP"));
        QVERIFY(controlsOf(form()).ledOffImage->isHidden());
        QVERIFY(!controlsOf(form()).ledOnImage->isHidden());
        QVERIFY(!controlsOf(form()).freeToneEdit->isEnabled());
    };
    expectIdle();
    form().playDtmfKey(8);
    settle();
    expectPlaying();
    // "B" is in the second row and the fourth column of the keypad, 770 Hz with 1633 Hz.
    QCOMPARE(form().session().output().generator.frequency, 770.0);
    QCOMPARE(form().session().output().generator.secondFrequency, 1633.0);
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("B"));

    form().playDtmfKey(8);
    settle();
    expectIdle();
    // The press that stops the tone records nothing; only the first and third presses, which start
    // it, add a letter, giving "BB".
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("B"));

    form().playDtmfKey(8);
    settle();
    expectPlaying();
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("BB"));
}

void ToneControlTest::freeToneTextStaysParseable_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // One bad character brings back the whole last good text, the initial 1000, and not "12".
    QTest::newRow("a letter") << "12a"
                              << "1000";
    QTest::newRow("a lone minus") << "-"
                                  << "1000";
    QTest::newRow("exponent without digits yet") << "1.5e"
                                                 << "1000";
    QTest::newRow("a comma") << "1,5"
                             << "1000";
    // Empty is no number but is let through, which is how the guards for an empty free tone can
    // come into play.
    QTest::newRow("cleared") << ""
                             << "";
    QTest::newRow("exponent") << "1.5e3"
                              << "1.5e3";
    // Kept as typed, because it already reads as 440 and more digits may follow.
    QTest::newRow("trailing point") << "440."
                                    << "440.";
}

void ToneControlTest::freeToneTextStaysParseable() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // setText() emits textChanged as typing does, so the window's handler has its say before the
    // next line reads the text.
    controlsOf(form()).freeToneEdit->setText(typed);
    QCOMPARE(controlsOf(form()).freeToneEdit->text(), expected);
}

void ToneControlTest::lengthTimerArmedForPositiveLength_data() {
    QTest::addColumn<QString>("length");
    QTest::addColumn<unsigned>("openResult");
    QTest::addColumn<int>("armedWith"); // -1: not armed
    QTest::newRow("500") << "500" << 0u << 500;
    QTest::newRow("0: continuous") << "0" << 0u << -1;
    QTest::newRow("negative: continuous") << "-200" << 0u << -1;
    QTest::newRow("no number: continuous") << "1x" << 0u << -1;
    // The text is set without the focus leaving the box, so the range has not been applied and
    // 2500 is used as it is.
    QTest::newRow("out of range, not yet clamped") << "2500" << 0u << 2500;
    // The length timer does not depend on the open succeeding: nothing plays, yet 700 ms are
    // armed.
    QTest::newRow("device busy: armed all the same") << "700" << 4u << 700;
}

void ToneControlTest::lengthTimerArmedForPositiveLength() {
    QFETCH(QString, length);
    QFETCH(unsigned, openResult);
    QFETCH(int, armedWith);
    controlsOf(form()).toneLengthEdit->setText(length);
    fakes().device.openResult = openResult;
    form().playCtcss(20);
    settle();
    QCOMPARE(isPlaying(), openResult == 0);
    QCOMPARE(form().session().toneLengthTimer()->enabled(), armedWith > 0);
    // Looks for the timer's delay among the fakes as well as at its enabled flag, with -1 standing
    // for no delay pending.
    QCOMPARE(pendingDelay(fakes(), form().session().toneLengthTimer()), armedWith);
    if (armedWith > 0) QCOMPARE(form().session().toneLengthTimer()->interval(), armedWith);
}

void ToneControlTest::failedOpenIsReportedAndStaysIdle_data() {
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<QString>("locale");
    // 0 stands for no key: the burst is played instead, and nothing is expected in the recorder.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("format refused")
        << 32u << "en_US" << 0
        << "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, 44.1KHz audio"
        << "";
    // Only the number in the message follows the locale, 44,1 in place of 44.1; the words stay the
    // same.
    QTest::newRow("format refused, decimal comma")
        << 32u << "fr_FR" << 0
        << "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, 44,1KHz audio"
        << "";
    QTest::newRow("no such device") << 2u << "en_US" << 0
                                    << "Error on opening sound card\rdevice ID out of range"
                                    << "";
    // The key enters the recorder even when its tone fails, so "D" is expected although nothing
    // was heard.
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
    // Holds the present default locale. It is put back after settle() but ahead of the checks,
    // since a failed QCOMPARE leaves the function at once and would pass fr_FR on to later rows.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    fakes().device.openResult = code;
    if (key)
        form().playDtmfKey(key);
    else
        form().playBurst();
    settle();
    QLocale::setDefault(before);

    QCOMPARE(fakes().messages.shown, QStringList{"warning: " + message});
    QVERIFY(!isPlaying());
    QVERIFY(form().session().output().deviceIdle);
    QCOMPARE(controlsOf(form()).startButton->text(), QStringLiteral("&Start"));
    QVERIFY(controlsOf(form()).ledOnImage->isHidden());
    QVERIFY(controlsOf(form()).freeToneEdit->isEnabled());
    QCOMPARE(controlsOf(form()).recorderEdit->text(), recorded);

    // Nothing is left half open: the next press tries again.
    fakes().device.openResult = 0;
    // Starts the tone chosen by the failed press, as the selection outlives the failure.
    form().toggle();
    settle();
    QVERIFY(isPlaying());
    // The refused open is not in this count, so 1 stands for the second attempt alone.
    QCOMPARE(fakes().device.opens, 1);
}

QTEST_MAIN(ToneControlTest)
#include "ToneControlTest.moc"
