// Tone length and spacing through the window, with the millisecond timers elapsing when the test says.
#include "ToneDriving.h"
#include "app/SpinEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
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
