// Tone length and spacing through the window, with the millisecond timers elapsing when the test says.
#include "ToneDriving.h"
#include "app/SpinEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

class TimingTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<FormUnderTest>(); }
    void cleanup() { t_.reset(); }
    void spacingIgnoresEveryClick_data();
    void spacingIgnoresEveryClick();
    void stopByClickGivesNoSpacing_data();
    void stopByClickGivesNoSpacing();
    void levelRestartKeepsTheLengthRunning();
    void stopDuringALevelRestartEndsTheTone_data();
    void stopDuringALevelRestartEndsTheTone();
    void lengthDuringALevelRestartLetsTheSequenceGoOn();
    void failedOpenIsRetriedWhenTheLengthElapses();

  private:
    TForm1& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    bool Playing() { return form().engine.sweep_running; }
    std::unique_ptr<FormUnderTest> t_;
};

namespace {
enum Click { Start, Key, Tone, Burst, Ctcss };
}

void TimingTest::spacingIgnoresEveryClick_data() {
    QTest::addColumn<int>("click");
    QTest::addColumn<int>("typeTone");
    QTest::addColumn<int>("keyIndex");
    QTest::addColumn<double>("frequency"); // what Start plays once the spacing is over
    QTest::newRow("Start") << int(Start) << 0 << 0 << 1000.0;
    QTest::newRow("keypad 9") << int(Key) << 0 << 11 << 852.0;
    QTest::newRow("TONE") << int(Tone) << 0 << 0 << 1000.0;
    QTest::newRow("1750 Hz") << int(Burst) << 1750 << 0 << 1750.0;
    QTest::newRow("CTCSS 100.0") << int(Ctcss) << 13 << 0 << 100.0;
}

void TimingTest::spacingIgnoresEveryClick() {
    QFETCH(int, click);
    QFETCH(int, typeTone);
    QFETCH(int, keyIndex);
    QFETCH(double, frequency);
    form().SpinEditDuree->setValue(500);
    form().SpinEditSpacing->setValue(0);
    form().ButtonToneClick();
    Settle();
    QVERIFY(Playing());
    // The spacing is read when the length elapses, not when the tone starts.
    form().SpinEditSpacing->setValue(1000);
    form().SpinEditDuree->setValue(1500);

    QVERIFY(Elapse(fakes(), form().MMTimerDuree));
    QVERIFY(!Playing());
    QVERIFY(form().engine.closed);
    QVERIFY(!form().MMTimerDuree->Enabled());
    QVERIFY(form().MMTimerSpacing->Enabled());
    QCOMPARE(form().MMTimerSpacing->Interval(), 1000);
    QCOMPARE(PendingDelay(fakes(), form().MMTimerSpacing), 1000);

    switch (click) {
    case Start:
        form().btnStartClick();
        break;
    case Key:
        form().Button9Click();
        break;
    case Tone:
        form().ButtonToneClick();
        break;
    case Burst:
        form().ButtonTone1750Click();
        break;
    case Ctcss:
        form().CtcssClick(13);
        break;
    }
    Settle();
    QVERIFY(!Playing());
    QCOMPARE(form().TypeTone, typeTone);
    QCOMPARE(form().DtmfKeyIndex, keyIndex);

    QVERIFY(Elapse(fakes(), form().MMTimerSpacing));
    QVERIFY(!form().MMTimerSpacing->Enabled());
    QVERIFY(!Playing()); // the click was not kept for later
    QCOMPARE(fakes().device.opens, 1);

    form().btnStartClick();
    Settle();
    QVERIFY(Playing());
    QCOMPARE(form().engine.generator.f_min, frequency);
    QCOMPARE(PendingDelay(fakes(), form().MMTimerDuree), 1500);
}

void TimingTest::stopByClickGivesNoSpacing_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("timed tone stopped early") << 500;
    QTest::newRow("continuous tone") << 0;
}

void TimingTest::stopByClickGivesNoSpacing() {
    QFETCH(int, length);
    form().SpinEditDuree->setValue(length);
    form().SpinEditSpacing->setValue(1000);
    form().CtcssClick(40);
    Settle();
    const std::uint32_t lengthEvent = form().MMTimerDuree->TimerID();
    form().btnStartClick();
    Settle();
    QVERIFY(!Playing());
    QVERIFY(!form().MMTimerDuree->Enabled());
    QVERIFY(!form().MMTimerSpacing->Enabled());
    QVERIFY(fakes().timers.Pending().empty());
    QVERIFY(!fakes().timers.Fire(lengthEvent)); // the length event is gone, not merely ignored

    form().CtcssClick(41);
    Settle();
    QVERIFY(Playing());
}

void TimingTest::levelRestartKeepsTheLengthRunning() {
    form().SpinEditDuree->setValue(800);
    form().Button0Click();
    Settle();
    const std::uint32_t lengthEvent = form().MMTimerDuree->TimerID();
    const int armings = fakes().timers.SetEventCalls();
    form().tkbRightLevel->setValue(2);
    form().Timer1Timer();
    Settle();
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(fakes().timers.SetEventCalls(), armings);
    QCOMPARE(form().MMTimerDuree->TimerID(), lengthEvent);

    QVERIFY(Elapse(fakes(), form().MMTimerDuree)); // the first start's length ends the restarted tone
    QVERIFY(!Playing());
}

namespace {
// What asks the tone to end while a level change restarts it, and when.
enum Stopper { LengthElapses, StopPressed, SessionEnds };
enum When {
    BeforeLevelCheck, // before the level check starts the restart
    BeforeClose,      // in the restart's stop wait, before the device reports its close
    AfterClose,       // in the restart's stop wait, once the device has reported its close
    AfterReopen,      // once the restart has opened the device again
};
} // namespace

void TimingTest::stopDuringALevelRestartEndsTheTone_data() {
    QTest::addColumn<int>("stopper");
    QTest::addColumn<int>("when");
    QTest::addColumn<int>("length");    // the tone length the tone started with; 0: continuous
    QTest::addColumn<int>("lengthNow"); // the length box from then on
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("opens");   // devices opened, the first start included
    QTest::addColumn<bool>("spaced"); // the spacing runs afterwards
    // clang-format off
    QTest::newRow("length, before the level check")           << int(LengthElapses) << int(BeforeLevelCheck)  << 500 << 500 << 200 << 1 << true;
    QTest::newRow("length, before the close")                 << int(LengthElapses) << int(BeforeClose)       << 500 << 500 << 200 << 1 << true;
    QTest::newRow("length, before the close, no spacing")     << int(LengthElapses) << int(BeforeClose)       << 500 << 500 << 0   << 1 << false;
    QTest::newRow("length, before the close, box changed")    << int(LengthElapses) << int(BeforeClose)       << 500 << 800 << 0   << 1 << false;
    QTest::newRow("length, after the close")                  << int(LengthElapses) << int(AfterClose)        << 500 << 500 << 200 << 1 << true;
    QTest::newRow("length, after the reopen")                 << int(LengthElapses) << int(AfterReopen)       << 500 << 500 << 200 << 2 << true;
    QTest::newRow("Stop, before the close")                   << int(StopPressed)   << int(BeforeClose)       << 500 << 500 << 200 << 1 << false;
    QTest::newRow("Stop, before the close, continuous tone")  << int(StopPressed)   << int(BeforeClose)       << 0   << 300 << 200 << 1 << false;
    QTest::newRow("Stop, after the close, continuous tone")   << int(StopPressed)   << int(AfterClose)        << 0   << 300 << 200 << 1 << false;
    QTest::newRow("session ends, after the close")            << int(SessionEnds)   << int(AfterClose)        << 500 << 500 << 200 << 1 << false;
    // clang-format on
}

// Whatever order the restart's stop wait and a stop come in, a tone asked to end ends: the restart
// does not open the device again behind the stop, and a timed tone ends when it was due to.
void TimingTest::stopDuringALevelRestartEndsTheTone() {
    QFETCH(int, stopper);
    QFETCH(int, when);
    QFETCH(int, length);
    QFETCH(int, lengthNow);
    QFETCH(int, spacing);
    QFETCH(int, opens);
    QFETCH(bool, spaced);
    QTemporaryDir dir; // where the session's end saves the settings
    form().SettingsDir = dir.path();
    form().SpinEditDuree->setValue(length);
    form().SpinEditSpacing->setValue(spacing);
    form().CtcssClick(20);
    Settle();
    QVERIFY(Playing());
    QCOMPARE(PendingDelay(fakes(), form().MMTimerDuree), length > 0 ? length : -1);
    form().SpinEditDuree->setValue(lengthNow);

    bool stopped = false;
    bool inStopWait = false;
    auto stop = [&] {
        inStopWait = form().engine.stopping();
        switch (stopper) {
        case LengthElapses:
            stopped = Elapse(fakes(), form().MMTimerDuree);
            break;
        case StopPressed:
            form().btnStartClick();
            stopped = true;
            break;
        case SessionEnds:
            form().SessionEnding();
            stopped = true;
            break;
        }
    };
    if (when == BeforeLevelCheck) stop();
    if (when == BeforeClose) fakes().device.before_close = stop;
    if (when == AfterClose) fakes().device.after_close = stop;
    form().tkbLeftLevel->setValue(15);
    form().Timer1Timer();
    Settle();
    if (when == AfterReopen) {
        QVERIFY(Playing());
        stop();
    }
    QVERIFY(stopped);
    QCOMPARE(inStopWait, when == BeforeClose || when == AfterClose);

    QCOMPARE(fakes().device.opens, opens);
    QVERIFY(!Playing());
    QVERIFY(form().engine.closed);
    QVERIFY(!fakes().device.is_open);
    QCOMPARE(form().btnStart->text(), QStringLiteral("&Start"));
    QVERIFY(!form().ImageLedOFF->isHidden());
    QVERIFY(!form().MMTimerDuree->Enabled());
    QCOMPARE(PendingDelay(fakes(), form().MMTimerDuree), -1);
    QCOMPARE(form().MMTimerSpacing->Enabled(), spaced);
    QCOMPARE(PendingDelay(fakes(), form().MMTimerSpacing), spaced ? spacing : -1);
    QCOMPARE(int(fakes().timers.Pending().size()), spaced ? 1 : 0);

    // Nothing is left over: after the spacing Start plays again, for the length the box holds.
    if (spaced) QVERIFY(Elapse(fakes(), form().MMTimerSpacing));
    form().btnStartClick();
    Settle();
    QVERIFY(Playing());
    QCOMPARE(fakes().device.opens, opens + 1);
    QCOMPARE(PendingDelay(fakes(), form().MMTimerDuree), lengthNow);
}

// A level change restarts the sequence's key and the key's length elapses inside the restart's wait:
// the key ends there and the sequence goes on with its next key after the spacing.
void TimingTest::lengthDuringALevelRestartLetsTheSequenceGoOn() {
    form().SpinEditDuree->setValue(300);
    form().SpinEditSpacing->setValue(100);
    form().EditDTMF->setText(QStringLiteral("12"));
    Autopilot pilot(form(), fakes());
    bool restarted = false;
    bool lengthElapsed = false;
    pilot.script = [&] {
        if (restarted || !Playing()) return;
        restarted = true;
        fakes().device.before_close = [&] { lengthElapsed = Elapse(fakes(), form().MMTimerDuree); };
        form().tkbRightLevel->setValue(20);
        form().Timer1Timer();
    };
    form().MenuReplaylastDTMFClick();
    QVERIFY(restarted);
    QVERIFY(lengthElapsed);
    QVERIFY(!pilot.gave_up);
    // Key 1's length was let elapse inside the wait, so the autopilot let only the spacing elapse.
    QCOMPARE(pilot.elapsed, (QStringList{"100@1"}));
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(form().EditDTMF->text(), QStringLiteral("12"));
    QVERIFY(Playing());
    QCOMPARE(form().engine.generator.f_min_bis, 1336.0);
    QCOMPARE(PendingDelay(fakes(), form().MMTimerDuree), 300);
}

void TimingTest::failedOpenIsRetriedWhenTheLengthElapses() {
    form().SpinEditDuree->setValue(500);
    form().SpinEditSpacing->setValue(1000);
    fakes().device.open_result = 4;
    form().ButtonTone1750Click();
    Settle();
    QVERIFY(!Playing());
    QCOMPARE(fakes().messages.shown.size(), 1);
    QCOMPARE(PendingDelay(fakes(), form().MMTimerDuree), 500);

    fakes().device.open_result = 0;
    QVERIFY(Elapse(fakes(), form().MMTimerDuree)); // its click starts the tone this time
    QVERIFY(Playing());
    QCOMPARE(form().engine.generator.f_min, 1750.0);
    // The length this start armed is switched off again: the tone plays on, and the spacing runs.
    QVERIFY(!form().MMTimerDuree->Enabled());
    QCOMPARE(PendingDelay(fakes(), form().MMTimerDuree), -1);
    QCOMPARE(PendingDelay(fakes(), form().MMTimerSpacing), 1000);

    form().btnStartClick(); // refused during the spacing
    Settle();
    QVERIFY(Playing());
    QVERIFY(Elapse(fakes(), form().MMTimerSpacing));
    form().btnStartClick();
    Settle();
    QVERIFY(!Playing());
    QCOMPARE(fakes().messages.shown.size(), 1);
}

QTEST_MAIN(TimingTest)
#include "TimingTest.moc"
