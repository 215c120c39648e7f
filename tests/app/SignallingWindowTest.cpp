// The Signalling menu in the window: the selective call and DCS panels in the CTCSS grid's place, a call sent
// and a DCS code played through the session from them, the soft edges chosen, and all of it kept in the
// settings file.
#include "SettingsFiles.h"
#include "ToneDriving.h"
#include "tests/support/DcsDecoder.h"

#include "tones/DcsCodes.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {
// Each test opens a real window on its own temporary directory with its own FakeServices, finds
// the controls by object name and works them through menu actions, keys and clicks. What a control
// does is then read back twice: from the widgets, and from fakes.session, the session behind the
// window. Sound exists only as far as play() draws it, so a test first starts a transmission, then
// plays some milliseconds, then looks at the samples. The lookup gives null unless both the name
// and the widget type match, so the names used here must stay equal to the window's object names.
template <class W> W* child(MainWindow& form, const char* name) {
    return form.findChild<W*>(QString::fromLatin1(name));
}

// Which of the panels sharing the CTCSS grid's place are shown.
QStringList shownPanels(MainWindow& form) {
    // The names come back in the order of this list, and the callers compare the whole list, so
    // one expected name also proves that the other five panels are hidden. isVisible() needs the
    // window itself to be shown, which openWindow() sees to.
    QStringList shown;
    for (const char* name : {"GroupBoxCTCSS", "GroupBoxDTMF", "GroupBoxSelcall", "GroupBoxDCS", "GroupBoxSubTone",
                             "GroupBoxCw"})
        if (child<QGroupBox>(form, name)->isVisible()) shown << QString::fromLatin1(name);
    return shown;
}
} // namespace

// Qt Test runs each private slot as a test of its own. None relies on another, since each builds
// its own directory, fakes and window.
class SignallingWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void panelsTakeTheGridsPlace();
    void callIsSentFromThePanel();
    void dcsPlaysFromThePanel();
    void softEdgesFromTheMenu();
    void settingsReadAndWritten();
};

void SignallingWindowTest::panelsTakeTheGridsPlace() {
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    auto* menu = child<QMenu>(*form, "MenuSignalling");
    QVERIFY(menu);
    QCOMPARE(child<QAction>(*form, "MenuSelcall")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    QCOMPARE(child<QAction>(*form, "MenuDCS")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(shownPanels(*form), QStringList{"GroupBoxCTCSS"});

    // The shortcut is sent to the window as a key press, which works because openWindow() has
    // waited for the window to be active.
    QTest::keyClick(form.get(), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(shownPanels(*form), QStringList{"GroupBoxSelcall"});
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*form, "selcallDigitsEdit"));
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(shownPanels(*form), QStringList{"GroupBoxDCS"});
    // Escape goes to whatever holds the focus after Ctrl+D, as it would for a user, and has to get
    // from there to the code that closes the panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(shownPanels(*form), QStringList{"GroupBoxCTCSS"});
    form->showPresets();
    QCOMPARE(shownPanels(*form), QStringList{"GroupBoxDTMF"});
    QVERIFY(fakes.session.presetsShown());
    child<QAction>(*form, "MenuSelcall")->trigger();
    QVERIFY(!fakes.session.presetsShown()); // the player plays the keys last played again
    // Closing leads to the CTCSS grid even though the presets were shown before the panel, so the
    // way back is fixed and not remembered.
    child<QPushButton>(*form, "BitBtnCloseSelcall")->click();
    QCOMPARE(shownPanels(*form), QStringList{"GroupBoxCTCSS"});
}

void SignallingWindowTest::callIsSentFromThePanel() {
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    child<QAction>(*form, "MenuSelcall")->trigger();
    child<QComboBox>(*form, "selcallStandardCombo")->setCurrentText("CCIR1");
    auto* digits = child<QLineEdit>(*form, "selcallDigitsEdit");
    digits->clear();
    QTest::keyClicks(digits, "12a23x4567890123456789"); // only digits, at most 16, are taken
    // The 22 characters typed hold 20 digits; the letters are skipped, and the last four digits,
    // 6789, no longer fit.
    QCOMPARE(digits->text(), QStringLiteral("1223456789012345"));
    QCOMPARE(fakes.session.selcallDigits(), QStringLiteral("1223456789012345"));
    digits->setText(QString());
    QTest::keyClicks(digits, "12223");
    QCOMPARE(QString::fromLatin1(fakes.session.selcallStandard().name), QStringLiteral("CCIR1"));
    // A digit equal to the tone before it is sent as R. In 12223 the second 2 becomes R, and the
    // third is a plain 2 again because it now follows R. Five tones of 100 ms make 500 ms.
    QCOMPARE(child<QLabel>(*form, "selcallTonesLabel")->text(), QStringLiteral("1 2 R 2 3: 5 tones of 100 ms, 500 ms"));

    // Counts the transmissions handed over: one for the Send button and one for Enter make 2, and
    // the later click on Stop must not add a third.
    QSignalSpy handedOver(&fakes.session, &ToneSession::playbackStarting);
    // If the tone length applied, the call would end after 100 ms, its first tone, and the end
    // measured below would not be near 500 ms.
    controlsOf(*form).toneLengthEdit->setValue(100); // not for a call
    auto* send = child<QPushButton>(*form, "selcallSendButton");
    send->click();
    QCOMPARE(send->text(), QStringLiteral("Stop"));
    // 600 ms is longer than the 500 ms call, so its end lies inside the samples and the button has
    // had time to return to Send.
    const std::vector<AudioSample> call = play(fakes, 600);
    QCOMPARE(send->text(), QStringLiteral("Send"));
    QVERIFY(soundEndFrame(call) > framesOfMs(500) - 10 && soundEndFrame(call) <= framesOfMs(500)); // five tones

    QTest::keyClick(digits, Qt::Key_Return); // Enter in the call's edit sends it once
    QCOMPARE(handedOver.count(), 2);
    // Only 100 of the 500 ms are played, so the call is still on the air and the click that
    // follows has something to stop.
    QVERIFY(soundingFrames(play(fakes, 100)) > 0);
    QVERIFY(fakes.session.onAir());
    send->click(); // and Stop stops it
    QCOMPARE(soundingFrames(play(fakes, 10)), 0);
    QVERIFY(!fakes.session.onAir());
    QCOMPARE(send->text(), QStringLiteral("Send"));
    QCOMPARE(handedOver.count(), 2);

    // A preamble holds the first tone longer: the call ends that much later.
    child<QSpinBox>(*form, "selcallPreambleSpin")->setValue(400);
    QCOMPARE(fakes.session.selcallPreamble(), 400);
    // The 400 ms are added to the first tone alone: 500 ms, then four tones of 100 ms, 900 ms in
    // all.
    QCOMPARE(child<QLabel>(*form, "selcallTonesLabel")->text(), QStringLiteral("1 2 R 2 3: 5 tones of 100 ms, 900 ms"));
    send->click();
    const std::vector<AudioSample> longer = play(fakes, 1000);
    QVERIFY(soundEndFrame(longer) > framesOfMs(900) - 10 && soundEndFrame(longer) <= framesOfMs(900));
    QCOMPARE(fakes.messages.shown, QStringList());
}

void SignallingWindowTest::dcsPlaysFromThePanel() {
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    child<QAction>(*form, "MenuDCS")->trigger();
    auto* code = child<QComboBox>(*form, "dcsCodeCombo");
    QCOMPARE(code->count(), kDcsCodeCount);
    QCOMPARE(code->currentText(), QStringLiteral("023"));
    code->setCurrentText("754");
    child<QComboBox>(*form, "dcsPolarityCombo")->setCurrentIndex(1);
    // The session follows the two boxes at once, before anything is started; index 1 of the
    // polarity box is the inverted form, shown as 754I.
    QCOMPARE(fakes.session.dcsCode(), 754);
    QVERIFY(fakes.session.dcsInverted());
    QVERIFY(child<QLabel>(*form, "dcsCodewordLabel")->text().startsWith("754I: codeword 0x"));

    fakes.session.setToneLength(0); // like a CTCSS tone: on until stopped
    auto* start = child<QPushButton>(*form, "dcsStartButton");
    start->click();
    QCOMPARE(start->text(), QStringLiteral("Stop"));
    // A DCS word has 23 bits at 134.4 bits per second, about 171 ms, so 500 ms hold nearly three
    // repeats for the decoder to find.
    const std::vector<AudioSample> sound = play(fakes, 500);
    std::vector<double> left;
    // The samples are interleaved by channel; stepping by kChannels from 0 keeps the left one.
    for (std::size_t i = 0; i < sound.size(); i += kChannels) left.push_back(sound[i]);
    const std::vector<DcsReading> read = decodeDcs(left, kSampleRate, 1.0);
    // One matching reading is enough. It must have the polarity too, or a signal sent upright
    // would pass.
    QVERIFY(std::any_of(read.begin(), read.end(), [](const DcsReading& r) { return r.code == 754 && r.inverted; }));
    start->click();
    QCOMPARE(soundingFrames(play(fakes, 10)), 0);
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(!fakes.session.onAir());
}

void SignallingWindowTest::softEdgesFromTheMenu() {
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    QVERIFY(child<QAction>(*form, "MenuSoftEdges0")->isChecked());
    child<QAction>(*form, "MenuSoftEdges4")->trigger();
    QCOMPARE(fakes.session.softEdges(), 4);
    QVERIFY(!child<QAction>(*form, "MenuSoftEdges0")->isChecked());
    // The tone rises over its first 4 ms: its first millisecond stays far below the full swing.
    const auto peak = [](const std::vector<AudioSample>& sound, std::int64_t frames) {
        AudioSample most = 0;
        // Looks at the samples of all channels in the first `frames` frames; `sound` must hold at
        // least that many.
        for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * kChannels; ++i)
            most = std::max<AudioSample>(most, static_cast<AudioSample>(std::abs(sound[i])));
        return most;
    };
    form->playBurst();
    const std::vector<AudioSample> soft = play(fakes, 10);
    // The first burst has to be stopped, and the stop played out, before the next: a tone button
    // pressed during a tone stops it instead of starting another.
    form->toggle();
    play(fakes, 10);
    child<QAction>(*form, "MenuSoftEdges0")->trigger();
    QCOMPARE(fakes.session.softEdges(), 0);
    form->playBurst();
    const std::vector<AudioSample> hard = play(fakes, 10);
    // One millisecond is a quarter of the 4 ms rise, so the soft peak has to stay under a quarter
    // of the hard one.
    QVERIFY(peak(soft, framesOfMs(1)) < peak(hard, framesOfMs(1)) / 4);
    // Ten milliseconds reach well past the rise, where both tones must have the same peak: the
    // edge shapes the start and leaves the level alone.
    QCOMPARE(peak(soft, framesOfMs(10)), peak(hard, framesOfMs(10)));
}

void SignallingWindowTest::settingsReadAndWritten() {
    QTemporaryDir dir;
    // Three keys come twice, first with a usable value and then with one that is refused: 12x, 12
    // and 999N. The refused line must leave the earlier value in force. Lower-case eea and 131i
    // test that case does not matter when reading.
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"),
                       "FTONE=1500\r\nSELCALL=eea\r\nSELCALLCALL=0815\r\nSELCALLCALL=12x\r\nSOFTEDGES=6\r\n"
                       "SOFTEDGES=12\r\nDCS=131i\r\nDCS=999N\r\n"));
    {
        FakeServices fakes;
        auto form = openWindow(fakes, dir.path());
        QVERIFY(form);
        form->applySettingsOnce();
        QCOMPARE(child<QComboBox>(*form, "selcallStandardCombo")->currentText(), QStringLiteral("EEA"));
        QCOMPARE(child<QLineEdit>(*form, "selcallDigitsEdit")->text(), QStringLiteral("0815"));
        QVERIFY(child<QAction>(*form, "MenuSoftEdges6")->isChecked());
        QCOMPARE(fakes.session.softEdges(), 6);
        QCOMPARE(child<QComboBox>(*form, "dcsCodeCombo")->currentText(), QStringLiteral("131"));
        QCOMPARE(child<QComboBox>(*form, "dcsPolarityCombo")->currentIndex(), 1);
        // One value is changed by hand, so the file written on closing must show the window's
        // present state and not a copy of what was read.
        child<QComboBox>(*form, "selcallStandardCombo")->setCurrentText("ZVEI2");
        QVERIFY(form->close());
    }
    const QString written = QString::fromUtf8(readBytes(dir.filePath("Pelmora.ini")));
    // The compared tail is unbroken, so it also shows that each repeated key is written once, that
    // 131i comes out as 131I and that 0815 keeps its leading zero.
    QVERIFY2(written.endsWith(kDefaultKeyingLines + "SELCALL=ZVEI2\r\nSELCALLCALL=0815\r\nSOFTEDGES=6\r\nDCS=131I\r\n" +
                              kDefaultSubToneAndCwLines),
             qPrintable(written));
}

QTEST_MAIN(SignallingWindowTest)
#include "SignallingWindowTest.moc"
