// The window's wiring to the tone session, both ways: what the user does to a control (found by its object
// name) reaches the session, and what the session changes shows in the controls.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// What a user does to a control.
enum Action { kClick, kSetText, kSetValue, kCheck, kUncheck, kTrigger };

// The session's state that a row is about, as text.
QString sessionState(const ToneSession& s, const QString& what) {
    // The values come from the session's getters and not from the widgets, so a match proves that
    // the change got across.
    if (what == QLatin1String("freeToneText")) return s.freeToneText();
    if (what == QLatin1String("toneLength")) return QString::number(s.toneLength());
    if (what == QLatin1String("spacing")) return QString::number(s.spacing());
    if (what == QLatin1String("correction")) return QString::number(s.correction());
    // Both levels and both channels go into one text, so a row also sees what its action did to
    // the other side.
    if (what == QLatin1String("levels"))
        return QStringLiteral("%1/%2 %3/%4")
            .arg(s.leftLevel())
            .arg(s.rightLevel())
            .arg(s.leftOn() ? "on" : "off", s.rightOn() ? "on" : "off");
    if (what == QLatin1String("recordedKeys")) return s.recordedKeys();
    if (what == QLatin1String("preset3")) return s.presetText(3);
    if (what == QLatin1String("selectedPreset")) return QString::number(s.selectedPreset());
    if (what == QLatin1String("presetsShown")) return s.presetsShown() ? "shown" : "hidden";
    // The kind appears as the plain number of its enumerator, and the rows expect those numbers; a
    // change in the order of the enumerators changes this text.
    if (what == QLatin1String("playing")) {
        const ToneSelection sel = s.selection();
        return QStringLiteral("%1 kind %2 index %3")
            .arg(s.playing() ? "playing" : "idle")
            .arg(static_cast<int>(sel.kind))
            .arg(sel.index);
    }
    // A misspelt state name in a row yields a text that no row expects, so the row fails instead
    // of passing unnoticed.
    return QStringLiteral("unknown state ") + what;
}
} // namespace

class SessionWiringTest : public QObject {
    Q_OBJECT
  private slots:
    // The window is shown because the LED checks use isVisible, which is false for every child of
    // a window not shown. Exposed is enough, without activation, since these tests act from code
    // and need no keyboard focus.
    void init() {
        t_ = std::make_unique<WindowUnderTest>();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
    }
    void cleanup() { t_.reset(); }
    void controlsReachTheSession_data();
    void controlsReachTheSession();
    void sessionChangesShowInTheControls_data();
    void sessionChangesShowInTheControls();
    void playbackShowsInCaptionAndLed();
    void droppedPlaybackUnlocksTheFreeTone_data();
    void droppedPlaybackUnlocksTheFreeTone();
    void runningSequenceLocksItsControls();

  private:
    MainWindow& form() { return *t_->form; }
    ToneSession& session() { return form().session(); }
    const WindowControls& ui() { return controlsOf(form()); }
    std::unique_ptr<WindowUnderTest> t_;
};

void SessionWiringTest::controlsReachTheSession_data() {
    QTest::addColumn<QString>("control");
    // Kept as an int so that the enum needs no registration as a meta type; the test compares it
    // with the enumerators again.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expected");
    // The row's name is the control and its argument, as in "edtF1 440"; without an argument the
    // space between them is left out too.
    auto row = [](const char* control, Action action, const char* argument, const char* state, const char* expected) {
        QTest::addRow("%s%s%s", control, *argument ? " " : "", argument)
            << QString::fromLatin1(control) << int(action) << QString::fromLatin1(argument) << QString::fromLatin1(state)
            << QString::fromLatin1(expected);
    };
    // clang-format off
    row("edtF1",              kSetText,  "440",  "freeToneText",   "440");
    // A comma does not make a number here: the free tone ends at 1000, as it does for "abc" in the
    // other table.
    row("edtF1",              kSetText,  "4,4",  "freeToneText",   "1000");
    row("SpinEditDuree",      kSetText,  "300",  "toneLength",     "300");
    // The session receives the number as it stands in the edit, negative or not, while a text that
    // is no number, as in the next row, arrives as 0.
    row("SpinEditDuree",      kSetText,  "-20",  "toneLength",     "-20");
    row("SpinEditDuree",      kSetText,  "1x",   "toneLength",     "0");
    row("SpinEditSpacing",    kSetText,  "150",  "spacing",        "150");
    row("SpinEditCorrection", kSetText,  "-7",   "correction",     "-7");
    // The two levels move together: setting the left slider to 12 takes the right one along, and
    // the row below shows the same from the right.
    row("tkbLeftLevel",       kSetValue, "12",   "levels",         "12/12 on/on");
    row("tkbRightLevel",      kSetValue, "3",    "levels",         "3/3 on/on");
    // Switching a channel off leaves the levels at their 6 and the other channel on.
    row("chkLeft",            kUncheck,  "",     "levels",         "6/6 off/on");
    row("chkRight",           kUncheck,  "",     "levels",         "6/6 on/off");
    // The recorder's text is taken over unfiltered, x included, whereas a preset drops what is no
    // key: "1x2*" becomes "12*".
    row("EditDTMF",           kSetText,  "12#x", "recordedKeys",   "12#x");
    row("EditDTMF3",          kSetText,  "1x2*", "preset3",        "12*");
    row("CheckBoxDTMF4",      kCheck,    "",     "selectedPreset", "4");
    row("BitBtnCloseDTMF",    kClick,    "",     "presetsShown",   "hidden");
    row("MenuPresetDTMF",     kTrigger,  "",     "presetsShown",   "shown");
    row("MenuClearLastSequence", kTrigger, "",   "recordedKeys",   "");
    // Start and ButtonTone lead to the same selection, so both rows expect the same text.
    row("btnStart",           kClick,    "",     "playing",        "playing kind 0 index 0");
    row("ButtonTone",         kClick,    "",     "playing",        "playing kind 0 index 0");
    row("ButtonTone1750",     kClick,    "",     "playing",        "playing kind 1 index 0");
    row("buttonCTCSS2",       kClick,    "",     "playing",        "playing kind 2 index 2");
    row("ButtonCTCSS50",      kClick,    "",     "playing",        "playing kind 2 index 50");
    // Key indexes count four to a keypad row: 7 opens the third row, so 2 * 4 + 1 = 9. ButtonE
    // opens the fourth row with 13, the index that the * key has in the sequence tests.
    row("Button7",            kClick,    "",     "playing",        "playing kind 3 index 9");
    row("ButtonE",            kClick,    "",     "playing",        "playing kind 3 index 13");
    // clang-format on
}

void SessionWiringTest::controlsReachTheSession() {
    QFETCH(QString, control);
    QFETCH(int, action);
    QFETCH(QString, argument);
    QFETCH(QString, state);
    QFETCH(QString, expected);
    session().setRecordedKeys(QStringLiteral("99")); // something to clear
    // The panel shows the other way than the row expects, so that the row's action must change it.
    if (expected == QLatin1String("hidden")) form().showPresets();
    // Menu entries are QActions and not widgets, so a search for a QWidget would never find them.
    if (action == kTrigger) {
        auto* item = form().findChild<QAction*>(control);
        QVERIFY2(item, qPrintable(control));
        item->trigger();
    } else {
        auto* widget = form().findChild<QWidget*>(control);
        QVERIFY2(widget, qPrintable(control));
        // A row's action must suit the class of its control, because qobject_cast gives null for
        // any other class. The spin edits take kSetText since they are line edits too.
        switch (action) {
        case kClick: // a click from code: the button may lie on the panel not shown
            qobject_cast<QAbstractButton*>(widget)->click();
            break;
        case kSetText:
            // setText emits textChanged but not textEdited, so the wiring cannot depend on
            // textEdited.
            qobject_cast<QLineEdit*>(widget)->setText(argument);
            break;
        case kSetValue:
            qobject_cast<QSlider*>(widget)->setValue(argument.toInt());
            break;
        case kCheck:
        case kUncheck:
            // setChecked signals only a real change. The rows that untick a channel therefore rely
            // on both channels being on at the start.
            qobject_cast<QCheckBox*>(widget)->setChecked(action == kCheck);
            break;
        }
    }
    // A click only hands the tone over; it counts as playing once the stream has run for a moment,
    // hence the 20 ms before the state is read.
    const std::vector<AudioSample> heard = play(*t_->fakes, 20);
    QCOMPARE(sessionState(session(), state), expected);
    // This holds for every row: those that start a tone must be heard, and those that only change
    // a setting must stay silent.
    QCOMPARE(soundingFrames(heard) > 0, session().playing());
}

void SessionWiringTest::sessionChangesShowInTheControls_data() {
    // An index into the `changes` array of the test function, from 0 to 6; the two have to be kept
    // in step.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::newRow("free tone refused") << 0 << "edtF1" << "1000";
    // The left level is changed and the right slider is read, which shows that the linked level
    // reaches the other control as well.
    QTest::newRow("left level") << 1 << "tkbRightLevel" << "9";
    QTest::newRow("level label") << 1 << "lblLeftLevel" << "-9";
    QTest::newRow("channel off") << 2 << "lblRightLevel" << "Off";
    QTest::newRow("key played") << 3 << "EditDTMF" << "5";
    QTest::newRow("keys cleared") << 4 << "EditDTMF" << "";
    QTest::newRow("preset filtered") << 5 << "EditDTMF7" << "1#";
    QTest::newRow("preset selected") << 6 << "CheckBoxDTMF5" << "checked";
    QTest::newRow("other preset unticked") << 6 << "CheckBoxDTMF2" << "unchecked";
}

void SessionWiringTest::sessionChangesShowInTheControls() {
    QFETCH(int, change);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    // The recorder text and the ticked preset 2 give the later changes something to undo: keys to
    // clear, and a tick that must go when preset 5 is selected.
    ui().recorderEdit->setText(QStringLiteral("12"));
    ui().presetChecks[2]->setChecked(true);
    const std::function<void()> changes[] = {
        [&] { session().setFreeToneText(QStringLiteral("abc")); },
        [&] { session().setLeftLevel(9); },
        [&] { session().setChannels(true, false); },
        [&] {
            // Without this the new key would be added to the "12" from above, and the row expects
            // the 5 alone.
            session().clearRecordedKeys();
            session().keyTyped(u'5');
        },
        [&] { session().clearRecordedKeys(); },
        [&] { session().setPresetText(7, QStringLiteral("1x#")); },
        [&] { session().selectPreset(5); },
    };
    changes[change]();
    play(*t_->fakes, 10); // a key is recorded when it is heard
    QWidget* widget = form().findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    QString text;
    // The first class that fits decides which property is read as the control's text.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    else if (auto* slider = qobject_cast<QSlider*>(widget)) text = QString::number(slider->value());
    else if (auto* check = qobject_cast<QCheckBox*>(widget)) text = check->isChecked() ? "checked" : "unchecked";
    QCOMPARE(text, shown);
}

// Stop caption and LED on while the engine reports the tone sounding, not from the click; the free tone is
// locked from the handover until the tone has ended.
void SessionWiringTest::playbackShowsInCaptionAndLed() {
    // Three words, for the caption, the LED and the free tone edit, so that each step below
    // compares all of them at once.
    auto shown = [this] {
        return QStringLiteral("%1 %2 %3")
            .arg(ui().startButton->text(), ui().ledOnImage->isHidden() ? "led-off" : "led-on",
                 ui().freeToneEdit->isEnabled() ? "free" : "locked");
    };
    QCOMPARE(shown(), QStringLiteral("&Start led-off free"));
    session().playBurst();
    QCOMPARE(shown(), QStringLiteral("&Start led-off locked")); // handed over, not yet heard
    play(*t_->fakes, 10);
    QCOMPARE(shown(), QStringLiteral("&STOP led-on locked"));
    QVERIFY(!ui().ledOffImage->isVisible());
    // On a sounding tone toggle only asks for the end. Caption, LED and lock change back when the
    // stream has run on and the tone is really over.
    session().toggle();
    QCOMPARE(shown(), QStringLiteral("&STOP led-on locked")); // asked to stop, still heard
    play(*t_->fakes, 10);
    QCOMPARE(shown(), QStringLiteral("&Start led-off free"));
    QVERIFY(ui().ledOffImage->isVisible());
    // A timed tone: back when its length is over.
    session().setToneLength(100);
    session().playBurst();
    // 90 of the 100 ms: still sounding. The next 10 ms reach the end of the length, and the
    // controls must be back right then.
    play(*t_->fakes, 90);
    QCOMPARE(shown(), QStringLiteral("&STOP led-on locked"));
    play(*t_->fakes, 10);
    QCOMPARE(shown(), QStringLiteral("&Start led-off free"));
}

void SessionWiringTest::droppedPlaybackUnlocksTheFreeTone_data() {
    QTest::addColumn<bool>("streamLost"); // else the desktop session ends (and the program goes on)
    QTest::newRow("the stream lost") << true;
    QTest::newRow("the desktop session ending") << false;
}

// A playback handed over and dropped before it was heard leaves the free tone as it was before the click.
void SessionWiringTest::droppedPlaybackUnlocksTheFreeTone() {
    QFETCH(bool, streamLost);
    QTemporaryDir dir;
    form().settingsDir = dir.path();
    session().playBurst();
    // Shows that the handover did lock the edit; otherwise the unlocked edit at the end would
    // prove nothing.
    QVERIFY(!ui().freeToneEdit->isEnabled());
    if (streamLost)
        t_->fakes->stream.fail(StreamError::Lost);
    else
        form().sessionEnding();
    QVERIFY(!session().busy());
    // The stream runs on for 20 ms to make sure that the dropped tone does not start late.
    QCOMPARE(soundingFrames(play(*t_->fakes, 20)), 0);
    QVERIFY(ui().freeToneEdit->isEnabled());
    QCOMPARE(ui().startButton->text(), QStringLiteral("&Start"));
}

// While a sequence runs, its Stop button stands in the place of the Sequence button and length,
// spacing and Start are locked; all comes back when it ends.
void SessionWiringTest::runningSequenceLocksItsControls() {
    auto shown = [this] {
        QStringList states;
        for (QWidget* w : std::initializer_list<QWidget*>{ui().playSequenceButton, ui().stopSequenceButton,
                                                          ui().toneLengthEdit, ui().spacingEdit, ui().startButton})
            states << QStringLiteral("%1%2").arg(w->isHidden() ? "hidden" : "shown", w->isEnabled() ? "" : "-locked");
        return states.join(u' ');
    };
    // Stop is disabled as well as hidden while no sequence runs, hence its "-locked" here.
    const QString idle = QStringLiteral("shown hidden-locked shown shown shown");
    QCOMPARE(shown(), idle);
    QStringList whileRunning;
    // The context object of the connection. It is destroyed when the test returns, before the list
    // and the lambda that the slot refers to, so no later change in the session can call into
    // variables that are gone.
    QObject watch;
    connect(&session(), &ToneSession::recordedKeysChanged, &watch, [&] { whileRunning << shown(); });
    session().setToneLength(100);
    session().setRecordedKeys(QStringLiteral("12"));
    // Setting the keys has already sent recordedKeysChanged and left an idle snapshot in the list;
    // it must go before the count starts.
    whileRunning.clear();
    session().playSequence();
    // Two keys of 100 ms take 200 ms, so by 250 ms the sequence is over and the controls can be
    // compared with the idle state again.
    play(*t_->fakes, 250);
    QCOMPARE(whileRunning.size(), 3); // cleared, then each key recorded as it begins to sound
    for (const QString& s : whileRunning) QCOMPARE(s, QStringLiteral("hidden-locked shown shown-locked shown-locked shown-locked"));
    QCOMPARE(shown(), idle);
}

// The Q_OBJECT class is defined in a source file, so the moc output has to be included here for
// its meta object to be built.
QTEST_MAIN(SessionWiringTest)
#include "SessionWiringTest.moc"
