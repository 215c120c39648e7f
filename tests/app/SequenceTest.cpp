// The recorder's keys and the sequence player through the window. The player waits in an event loop
// of its own; an autopilot turns with that loop, lets the millisecond timers elapse and acts for the user.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"
#include "app/SpinEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The tests compare message texts whole, including the "warning:" or "confirm:" in front, so a
// notice that turns into a question fails as surely as a changed wording.
const QString kLengthZero =
    QStringLiteral("warning: Tone length must not be zero when playing a DTMF sequence!");
const QString kNothing = QStringLiteral("warning: Nothing to play!");
const QString kToneRunning = QStringLiteral("confirm: A tone is running. Do you want to stop this tone ?");
// The sequence buttons, the two spin edits and Start, as SequenceTest::playerControls shows them.
const QString kIdleControls = QStringLiteral("shown hidden-disabled shown shown shown");
// Same order of controls as in kIdleControls. While the player waits, Stop takes the place of the
// sequence button, and the length, the spacing and Start stay visible but locked.
const QString kPlayingControls =
    QStringLiteral("hidden-disabled shown shown-disabled shown-disabled shown-disabled");
} // namespace

class SequenceTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls init before every test function and every data row, so counts such as
    // `device.opens` and the recorded messages belong to one row alone.
    void init() { t_ = std::make_unique<WindowUnderTest>(); }
    void cleanup() { t_.reset(); }
    void keyCharacters_data();
    void keyCharacters();
    void keysTypedDuringAToneAreDropped();
    void playerChoosesWhatToPlay_data();
    void playerChoosesWhatToPlay();
    void keysFollowLengthAndSpacing();
    void onlyKeyCharactersPlay();
    void mouseDownOnStopDropsTheRest();
    void clearingDuringASequenceEmptiesOnlyTheRecorder();
    void closingEndsTheSequence();

  private:
    MainWindow& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    // Reads the session's output, not the controls: the last key may still sound after the player
    // has returned and the controls are idle again.
    bool isPlaying() { return form().session().output().playing; }
    // Needed where a test sends real mouse events or closes the window; the other tests drive the
    // form without ever showing it.
    void showWindow() {
        form().show();
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }
    // The controls the player swaps or locks, as a text to compare.
    QString playerControls() {
        // isHidden tells whether the widget itself was hidden, so the answer holds even when the
        // window was never shown. isVisible would be false for every control then.
        auto state = [](QWidget* w) {
            return QStringLiteral("%1%2").arg(w->isHidden() ? "hidden" : "shown",
                                              w->isEnabled() ? "" : "-disabled");
        };
        // The order of these five must match the words in kIdleControls and kPlayingControls,
        // because the result is compared as one string.
        return QStringList{state(controlsOf(form()).playSequenceButton), state(controlsOf(form()).stopSequenceButton),
                           state(controlsOf(form()).toneLengthEdit), state(controlsOf(form()).spacingEdit), state(controlsOf(form()).startButton)}
            .join(u' ');
    }
    std::unique_ptr<WindowUnderTest> t_;
};

// The index counts the keypad row by row, four keys to a row, with the letters as the fourth
// column. Key 5 is in the second row and second column: 4 + 2 = 6, with the row's 770 Hz and the
// column's 1336 Hz. Upper and lower case letters share an index.
void SequenceTest::keyCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("keyIndex"); // 0: no key
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    const struct {
        char16_t c;
        int index;
        double low, high;
    } keys[] = {{u'1', 1, 697, 1209},  {u'2', 2, 697, 1336},  {u'3', 3, 697, 1477},  {u'A', 4, 697, 1633},
                {u'a', 4, 697, 1633},  {u'4', 5, 770, 1209},  {u'5', 6, 770, 1336},  {u'6', 7, 770, 1477},
                {u'B', 8, 770, 1633},  {u'b', 8, 770, 1633},  {u'7', 9, 852, 1209},  {u'8', 10, 852, 1336},
                {u'9', 11, 852, 1477}, {u'C', 12, 852, 1633}, {u'c', 12, 852, 1633}, {u'*', 13, 941, 1209},
                {u'0', 14, 941, 1336}, {u'#', 15, 941, 1477}, {u'D', 16, 941, 1633}, {u'd', 16, 941, 1633},
                {u'E', 0, 0, 0},       {u'e', 0, 0, 0},       {u' ', 0, 0, 0},       {u'+', 0, 0, 0},
                {u'\x663', 0, 0, 0} /* Arabic-Indic three */};
    // Rows are named by code point because a space or the Arabic digit would be hard to read in a
    // test log. That digit, U+0663, counts as a digit for QChar::isDigit, so it catches a key
    // check that relies on the Unicode class instead of on the characters 0 to 9.
    for (const auto& k : keys)
        QTest::addRow("U+%04x", unsigned(k.c)) << QString(QChar(k.c)) << k.index << k.low << k.high;
}

// A typed character never enters the edit by itself. The handler takes it by reference and sets it
// to null, and the recorder's text comes from the key that was played, which is why a typed "a"
// appears as "A".
void SequenceTest::keyCharacters() {
    QFETCH(QString, typed);
    QFETCH(int, keyIndex);
    QFETCH(double, low);
    QFETCH(double, high);
    QChar key = typed.front();
    form().recorderKeyTyped(key);
    settle();
    QCOMPARE(key, QChar()); // nothing is inserted
    QCOMPARE(isPlaying(), keyIndex != 0);
    QCOMPARE(fakes().device.opens, keyIndex != 0 ? 1 : 0);
    QCOMPARE(controlsOf(form()).recorderEdit->text(), keyIndex != 0 ? typed.toUpper() : QString());
    // A character that is no key starts nothing, so there is no selection and no frequency to
    // compare.
    if (keyIndex == 0) return;
    QCOMPARE(form().session().selection(), ToneSelection::dtmfKey(keyIndex));
    QCOMPARE(form().session().output().generator.frequency, low);
    QCOMPARE(form().session().output().generator.secondFrequency, high);
}

// No timer elapses in this test, so key 5 sounds throughout. The same key, another key and a
// character that is no key are each swallowed without a restart or an entry in the recorder.
void SequenceTest::keysTypedDuringAToneAreDropped() {
    QChar key = u'5';
    form().recorderKeyTyped(key);
    settle();
    QVERIFY(isPlaying());
    for (char16_t c : {u'5', u'9', u'x'}) {
        // Set anew on each pass, since the previous call has left the variable null.
        key = c;
        form().recorderKeyTyped(key);
        settle();
        QCOMPARE(key, QChar());
    }
    QVERIFY(isPlaying());
    // Index 6 is key 5; had the 9 been taken, the selection would be 11.
    QCOMPARE(form().session().selection(), ToneSelection::dtmfKey(6));
    QCOMPARE(fakes().device.opens, 1);
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("5"));
}

// The rows fix the order of the player's decisions: first the length, then the source, then the
// question about a running tone. With the panel shown a selected preset goes before the recorder;
// with it hidden the recorder goes first and the preset serves only when the recorder is empty.
void SequenceTest::playerChoosesWhatToPlay_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("preset"); // preset 3, selected when not null
    QTest::addColumn<QString>("recorder");
    QTest::addColumn<bool>("tone"); // a CTCSS tone plays when the player starts
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("played"); // the keys the recorder holds afterwards; null: nothing played
    const QString none;                  // no preset selected
    const QString empty = QStringLiteral("");
    // clang-format off
    QTest::newRow("length 0")                     << 0   << true  << "12" << "45" << false << true  << QStringList{kLengthZero}  << QString();
    QTest::newRow("negative length, not yet clamped")
                                                  << -100 << false << "12" << "45" << false << true << QStringList{kLengthZero}  << QString();
    QTest::newRow("panel shown: preset, not recorder")
                                                  << 500 << true  << "1a" << "45" << false << true  << QStringList{}            << "1A";
    // The answer is set to No here, so a question asked by mistake would show up twice: as a
    // message and as a preset that does not play.
    QTest::newRow("panel shown: preset, no question while a tone plays")
                                                  << 500 << true  << "1a" << "45" << true  << false << QStringList{}            << "1A";
    QTest::newRow("panel shown, none selected: recorder")
                                                  << 500 << true  << none << "45" << false << true  << QStringList{}            << "45";
    QTest::newRow("panel hidden: recorder, not preset")
                                                  << 500 << false << "1a" << "45" << false << true  << QStringList{}            << "45";
    QTest::newRow("panel hidden, recorder empty: preset of one key")
                                                  << 500 << false << "d"  << ""   << false << true  << QStringList{}            << "D";
    QTest::newRow("nothing selected, recorder empty")
                                                  << 500 << true  << none << ""   << false << true  << QStringList{kNothing}    << QString();
    // With no preset selected there is nothing to ask about: the warning comes at once and the
    // tone plays on. The rows below differ, because a selected preset without keys still leads to
    // the question first.
    QTest::newRow("nothing selected, recorder empty, a tone plays")
                                                  << 500 << false << none << ""   << true  << true  << QStringList{kNothing}    << QString();
    QTest::newRow("selected preset empty, recorder empty")
                                                  << 500 << true  << empty << ""  << false << true  << QStringList{kNothing}    << QString();
    // The messages are compared in order. Yes stops the tone before the player finds that there
    // are no keys, so the tone is gone although nothing replaces it.
    QTest::newRow("selected preset empty, recorder empty, a tone plays, Yes")
                                                  << 500 << false << empty << ""  << true  << true  << QStringList{kToneRunning, kNothing} << QString();
    QTest::newRow("selected preset empty, recorder empty, a tone plays, No")
                                                  << 500 << true  << empty << ""  << true  << false << QStringList{kToneRunning} << QString();
    QTest::newRow("recorder while a tone plays, Yes")
                                                  << 500 << false << none << "45" << true  << true  << QStringList{kToneRunning} << "45";
    QTest::newRow("recorder while a tone plays, No")
                                                  << 500 << false << "1a" << "45" << true  << false << QStringList{kToneRunning} << QString();
    // clang-format on
}

void SequenceTest::playerChoosesWhatToPlay() {
    QFETCH(int, length);
    QFETCH(bool, panel);
    QFETCH(QString, preset);
    QFETCH(QString, recorder);
    QFETCH(bool, tone);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, messages);
    QFETCH(QString, played);
    // Set before the tone starts, so that the tone is a timed one and its length timer can be
    // checked at the end. The row's own length follows once the tone runs.
    controlsOf(form()).toneLengthEdit->setValue(500);
    if (tone) form().playCtcss(5);
    settle();
    controlsOf(form()).toneLengthEdit->setValue(length);
    if (panel) form().showPresets();
    if (!preset.isNull()) {
        controlsOf(form()).presetChecks[3]->setChecked(true);
        controlsOf(form()).presetEdits[3]->setText(preset);
    }
    controlsOf(form()).recorderEdit->setText(recorder);
    fakes().messages.answerYes = answerYes;

    // Must exist before playSequence, which keeps control in its own event loop until the last key
    // has started; nothing after that call could help it along.
    Autopilot pilot(form().session(), fakes());
    form().playSequence();
    QVERIFY(!pilot.gaveUp);

    QCOMPARE(fakes().messages.shown, messages);
    QCOMPARE(playerControls(), kIdleControls);
    if (played.isNull()) {
        // Nothing played, and a tone that was not stopped plays on with its length still running.
        QCOMPARE(controlsOf(form()).recorderEdit->text(), recorder);
        // Only a question answered with Yes stops the tone. In the row that warns without asking,
        // the list holds no question, so the tone is expected to go on despite the Yes.
        const bool stopped = messages.contains(kToneRunning) && answerYes;
        QCOMPARE(fakes().device.opens, tone ? 1 : 0);
        QCOMPARE(isPlaying(), tone && !stopped);
        QCOMPARE(form().session().toneLengthTimer()->enabled(), tone && !stopped);
        return;
    }
    QCOMPARE(controlsOf(form()).recorderEdit->text(), played);
    // Each key opens the device once, and so does the tone before it: the tone and then "45" make
    // 1 + 2 = 3.
    QCOMPARE(fakes().device.opens, int(tone) + played.size());
    QCOMPARE(fakes().device.mostOpenAtOnce, 1);
    // The player returns as soon as the last key has started: it waited only for the lengths before it.
    QCOMPARE(pilot.elapsed.size(), int(tone) + played.size() - 1);
    QVERIFY(isPlaying()); // the last key ends by its length
}

void SequenceTest::keysFollowLengthAndSpacing() {
    controlsOf(form()).toneLengthEdit->setValue(500);
    controlsOf(form()).spacingEdit->setValue(200);
    controlsOf(form()).recorderEdit->setText(QStringLiteral("12"));
    Autopilot pilot(form().session(), fakes());
    QString during;
    // The script runs while playSequence is still waiting, the only time when the locked controls
    // can be seen. Only the first snapshot is kept.
    pilot.script = [&] {
        if (during.isEmpty()) during = playerControls();
    };
    form().playSequence();
    QVERIFY(!pilot.gaveUp);

    QCOMPARE(during, kPlayingControls);
    // Key 1 for its length, then the spacing, then key 2; the player returns as key 2 starts.
    QCOMPARE(pilot.elapsed, (QStringList{"500@1", "200@1"}));
    QCOMPARE(playerControls(), kIdleControls);
    QVERIFY(isPlaying());
    // Keys 1 and 2 share the low tone of 697 Hz, so only the high tone tells them apart: 1209 for
    // key 1, 1336 for key 2.
    QCOMPARE(form().session().output().generator.secondFrequency, 1336.0);
    // All of the 500 ms are still to come, as key 2 has only just started.
    QCOMPARE(pendingDelay(fakes(), form().session().toneLengthTimer()), 500);
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("12"));
}

// The x, the dash, the space and the question mark are skipped, and the recorder ends with the
// keys that were played, in upper case. Because the text ends in a character that is no key, the
// player waits out the last key as well and returns in silence, unlike in the other tests.
void SequenceTest::onlyKeyCharactersPlay() {
    controlsOf(form()).toneLengthEdit->setValue(300);
    controlsOf(form()).recorderEdit->setText(QStringLiteral("x1-a b#?")); // only a paste can put such text there
    Autopilot pilot(form().session(), fakes());
    form().playSequence();
    QVERIFY(!pilot.gaveUp);
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("1AB#"));
    // With no spacing each key follows as soon as the previous one has closed; the last character
    // waits for its turn too, although it plays nothing.
    QCOMPARE(pilot.elapsed, (QStringList{"300@1", "300@2", "300@3", "300@4"}));
    QCOMPARE(fakes().device.opens, 4);
    QVERIFY(!isPlaying());
}

void SequenceTest::mouseDownOnStopDropsTheRest() {
    showWindow();
    controlsOf(form()).recorderEdit->setText(QStringLiteral("1234"));
    Autopilot pilot(form().session(), fakes());
    bool pressed = false;
    bool endedAtPress = false;
    pilot.script = [&] {
        // The script is called again and again, so it waits for the second key and then acts once.
        if (pressed || fakes().device.opens < 2) return;
        pressed = true;
        // The right button makes the point: a QAbstractButton emits clicked for the left button
        // only, so Stop has to react to the mouse press itself.
        QTest::mousePress(controlsOf(form()).stopSequenceButton, Qt::RightButton);
        // Taken between press and release, and kept in a flag for the test function to check,
        // since a QVERIFY in here would leave only the lambda.
        endedAtPress = form().session().keysLeft().isEmpty();
        QTest::mouseRelease(controlsOf(form()).stopSequenceButton, Qt::RightButton);
    };
    form().playSequence();
    QVERIFY(!pilot.gaveUp);
    QVERIFY(endedAtPress);
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("12"));
    QVERIFY(isPlaying()); // key 2 ends by its length
    QVERIFY(form().session().toneLengthTimer()->enabled());
    QCOMPARE(playerControls(), kIdleControls);
}

// The keys still to play are held apart from the recorder's text. Clearing while key 2 sounds
// removes "12", then key 3 plays and is recorded, which leaves "3".
void SequenceTest::clearingDuringASequenceEmptiesOnlyTheRecorder() {
    controlsOf(form()).recorderEdit->setText(QStringLiteral("123"));
    Autopilot pilot(form().session(), fakes());
    bool cleared = false;
    pilot.script = [&] {
        if (cleared || fakes().device.opens < 2) return;
        cleared = true;
        controlsOf(form()).clearSequenceAction->trigger();
    };
    form().playSequence();
    QVERIFY(!pilot.gaveUp);
    QVERIFY(cleared);
    QCOMPARE(fakes().device.opens, 3);
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("3"));
}

void SequenceTest::closingEndsTheSequence() {
    QTemporaryDir settings;
    // Given before the window closes, so that the close works with a directory that is removed
    // when the test returns.
    form().settingsDir = settings.path();
    showWindow();
    controlsOf(form()).spacingEdit->setValue(100);
    controlsOf(form()).recorderEdit->setText(QStringLiteral("1234"));
    Autopilot pilot(form().session(), fakes());
    pilot.script = [&] {
        // The device count stays at 2 after the close, so without the visibility check the script
        // would try to close the window again.
        if (fakes().device.opens == 2 && form().isVisible()) form().close();
    };
    form().playSequence();
    QVERIFY(!pilot.gaveUp);
    QVERIFY(!form().isVisible());
    QCOMPARE(fakes().device.opens, 2);
    // Closing is harder than Stop: the sounding key is cut off instead of playing to its length,
    // and no timer is left pending that could fire into a closed window.
    QVERIFY(!isPlaying());
    QVERIFY(form().session().output().deviceIdle);
    QVERIFY(!form().session().toneLengthTimer()->enabled());
    QVERIFY(!form().session().spacingTimer()->enabled());
    QVERIFY(fakes().timers.pending().empty());
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("12"));
}

QTEST_MAIN(SequenceTest)
#include "SequenceTest.moc"
