// The sub-tone and CW identification panels in the window: both in the CTCSS grid's place from the Signalling
// menu and their shortcuts, closed by Esc; their controls and the session kept in step both ways; Send playing
// the identification on the scripted stream and stopping it; and all of it kept in the settings file.
#include "SettingsFiles.h"
#include "ToneDriving.h"

#include "tones/DcsCodes.h"
#include "tones/ToneCatalogue.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {
// A wrong name or a control of another type ends the whole test program through qFatal, which is
// why callers use the result without checking it for null.
template <class W> W* child(MainWindow& form, const char* name) {
    W* found = form.findChild<W*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
}

// The names come in the array's order, not the order of opening. Comparing the whole list
// therefore shows both that a panel is open and that the others are hidden.
QStringList shownPanels(MainWindow& form) {
    QStringList shown;
    for (const char* name : {"GroupBoxCTCSS", "GroupBoxDTMF", "GroupBoxSelcall", "GroupBoxDCS", "GroupBoxSubTone",
                             "GroupBoxCw"})
        if (child<QGroupBox>(form, name)->isVisible()) shown << QString::fromLatin1(name);
    return shown;
}

// The lengths in frames of what sounds and of the silences between, in order (positive: sound, negative:
// silence); a silence shorter than 50 frames inside a sound (an edge's samples rounded to 0) counts as sound.
QList<qint64> keyedRuns(const std::vector<AudioSample>& samples) {
    // First pass: one entry per run of equal state, with the sign telling sound from silence. A
    // frame counts as sounding when either channel is not 0.
    QList<qint64> runs;
    for (std::size_t i = 0; i + 1 < samples.size(); i += kChannels) {
        const bool sounding = samples[i] != 0 || samples[i + 1] != 0;
        // A run grows away from zero, so its sign never changes: three silent frames give -1, -2,
        // -3.
        if (!runs.isEmpty() && (runs.back() > 0) == sounding) runs.back() += sounding ? 1 : -1;
        else runs << (sounding ? 1 : -1);
    }
    // Second pass: short gaps are joined to the sounds around them. Runs of 100, -3 and 200 become
    // a single 303, while a gap of exactly 50 frames stays a silence.
    QList<qint64> merged;
    for (qint64 run : runs) {
        // Two entries are needed because a silence at the very start has no sound before it to
        // join.
        if (merged.size() >= 2 && merged.back() < 0 && merged.back() > -50 && run > 0) {
            // The gap is taken off first, so that back() is then the sound before it.
            const qint64 gap = -merged.takeLast();
            merged.back() += gap + run;
        } else {
            merged << run;
        }
    }
    while (!merged.isEmpty() && merged.front() < 0) merged.removeFirst();
    while (!merged.isEmpty() && merged.back() < 0) merged.removeLast();
    // With both ends trimmed, the list starts and ends with a sound, or is empty when nothing
    // sounded.
    return merged;
}

// The first frame of `samples` that is not silent.
std::int64_t soundStartFrame(const std::vector<AudioSample>& samples) {
    // The length is tested before the samples are read, so the index stays inside the vector.
    std::int64_t frame = 0;
    while (static_cast<std::size_t>(frame + 1) * kChannels <= samples.size() && samples[frame * kChannels] == 0 &&
           samples[frame * kChannels + 1] == 0)
        ++frame;
    // For samples that are silent throughout, this is the number of whole frames, one past the
    // last.
    return frame;
}

// Sign changes of the left channel in frames [from, to): twice the frequency times the length.
int signChanges(const std::vector<AudioSample>& samples, std::int64_t from, std::int64_t to) {
    // Zero counts as positive, so a wave passing through it is counted once: 5, 0, -5 has one
    // change. The caller must keep the range inside the samples.
    int changes = 0;
    for (std::int64_t f = from + 1; f < to; ++f)
        if ((samples[f * kChannels] >= 0) != (samples[(f - 1) * kChannels] >= 0)) ++changes;
    return changes;
}
} // namespace

// Each test makes its own fakes, directory and window, so none depends on what another left
// behind. The session is reached through the fakes, which lets a test change a control and read
// the session, or the reverse.
class CwSubToneWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void panelsTakeTheGridsPlace();
    void subToneControlsAndSession();
    void cwControlsAndSession();
    void sendPlaysTheIdentificationAndStopsIt();
    void settingsReadAndWritten();
};

void CwSubToneWindowTest::panelsTakeTheGridsPlace() {
    // Declared before the window so that it is still there when the window goes out of scope.
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    // Separators are listed as "-", so one comparison covers the order of the entries and their
    // grouping.
    QStringList entries;
    for (QAction* action : child<QMenu>(*form, "MenuSignalling")->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries, (QStringList{"Selective call", "DCS", "Sub-tone", "CW identification", "-", "Soft edges"}));
    QCOMPARE(child<QAction>(*form, "MenuSubTone")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    QCOMPARE(child<QAction>(*form, "MenuCw")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

    // Each shortcut from an edit box too, the focus in the panel, Esc back to the grid.
    struct Case {
        Qt::Key key;
        const char* panel;
        const char* focused;
    };
    for (const Case& c : {Case{Qt::Key_U, "GroupBoxSubTone", "subToneCombo"}, Case{Qt::Key_I, "GroupBoxCw", "cwTextEdit"}}) {
        // The focus starts in an edit box because an edit handles keys itself, and the shortcut
        // has to work from there as well.
        controlsOf(*form).freeToneEdit->setFocus();
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::ControlModifier);
        QCOMPARE(shownPanels(*form), QStringList{c.panel});
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focused));
        // Sent to whatever has the focus, which by now is the panel's own control, so Esc is tried
        // from inside the panel.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(shownPanels(*form), QStringList{"GroupBoxCTCSS"});
    }
    // The close buttons, with their names.
    for (const char* close : {"BitBtnCloseSubTone", "BitBtnCloseCw"}) {
        (QString::fromLatin1(close).endsWith("Cw") ? child<QAction>(*form, "MenuCw") : child<QAction>(*form, "MenuSubTone"))
            ->trigger();
        // One panel that is not the grid is enough here, since the loop above has already checked
        // which panel each action's shortcut opens.
        QCOMPARE(shownPanels(*form).size(), 1);
        QVERIFY(shownPanels(*form) != QStringList{"GroupBoxCTCSS"});
        child<QPushButton>(*form, close)->click();
        QCOMPARE(shownPanels(*form), QStringList{"GroupBoxCTCSS"});
    }
    QCOMPARE(child<QPushButton>(*form, "BitBtnCloseSubTone")->accessibleName(), QStringLiteral("Close sub-tone"));
    QCOMPARE(child<QPushButton>(*form, "BitBtnCloseCw")->accessibleName(), QStringLiteral("Close CW identification"));
}

void CwSubToneWindowTest::subToneControlsAndSession() {
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    auto* combo = child<QComboBox>(*form, "subToneCombo");
    auto* level = child<QSpinBox>(*form, "subToneLevelSpin");
    // With None at index 0, a CTCSS tone's index equals its number, and the DCS codes follow in
    // pairs. The checks below take the first pair and the last entry.
    auto* turnOff = child<QCheckBox>(*form, "turnOffCheck");
    // None, the CTCSS tones, then each DCS code normal and inverted.
    QCOMPARE(combo->count(), 1 + kCtcssCount + 2 * kDcsCodeCount);
    QCOMPARE(combo->itemText(0), QStringLiteral("None"));
    QCOMPARE(combo->itemText(9), QStringLiteral("88.5 Hz"));
    QCOMPARE(combo->itemText(kCtcssCount + 1), QStringLiteral("023N"));
    QCOMPARE(combo->itemText(kCtcssCount + 2), QStringLiteral("023I"));
    QCOMPARE(combo->itemText(combo->count() - 1), QStringLiteral("754I"));
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(level->value(), 12);
    QCOMPARE(level->suffix(), QStringLiteral(" dB"));
    QVERIFY(!turnOff->isChecked());

    // The controls to the session.
    struct Choice {
        QString item;
        // The tone's number, the DCS code and whether it is inverted; the kind not chosen is 0.
        // The code is its printed digits read as decimal: "754I" is {0, 754, true} and "023N" is
        // {0, 23, false}.
        SubToneSetting setting;
    };
    // None comes last, so it has to clear a setting that was really made.
    for (const Choice& c : {Choice{"88.5 Hz", {9, 0, false}}, Choice{"754I", {0, 754, true}},
                            Choice{"023N", {0, 23, false}}, Choice{"None", {}}}) {
        combo->setCurrentIndex(combo->findText(c.item));
        QCOMPARE(fakes.session.subTone(), c.setting);
    }
    level->setValue(25);
    QCOMPARE(fakes.session.subToneLevel(), 25);
    turnOff->click();
    QVERIFY(fakes.session.turnOff());

    // The session to the controls, each without handing the others' old values back.
    fakes.session.setSubTone({0, 131, true});
    // The combo has to follow although only the session was touched.
    QCOMPARE(combo->currentText(), QStringLiteral("131I"));
    fakes.session.setSubTone({50, 0, false});
    QCOMPARE(combo->currentText(), QStringLiteral("254.1 Hz"));
    fakes.session.setSubToneLevel(0);
    QCOMPARE(level->value(), 0);
    fakes.session.setTurnOff(false);
    QVERIFY(!turnOff->isChecked());
    // Read again once the controls have followed: tone 50 must survive the later level and
    // turn-off changes, and level 0 the turn-off change. A control that sent its old value back
    // would show here.
    QCOMPARE(fakes.session.subTone(), (SubToneSetting{50, 0, false}));
    QCOMPARE(fakes.session.subToneLevel(), 0);
}

void CwSubToneWindowTest::cwControlsAndSession() {
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    // The panel is opened first because the keys below are typed into its text box.
    child<QAction>(*form, "MenuCw")->trigger();
    auto* text = child<QLineEdit>(*form, "cwTextEdit");
    auto* wpm = child<QSpinBox>(*form, "cwWpmSpin");
    auto* pitch = child<QSpinBox>(*form, "cwPitchSpin");
    auto* autoMinutes = child<QSpinBox>(*form, "cwAutoSpin");
    auto* send = child<QPushButton>(*form, "cwSendButton");
    auto* hint = child<QLabel>(*form, "cwHintLabel");
    // The starting values of a window without a settings file. The hint below is built from the 10
    // minutes.
    QCOMPARE(wpm->value(), 20);
    QCOMPARE(pitch->value(), 800);
    QCOMPARE(autoMinutes->value(), 10);
    QCOMPARE(hint->text(), QStringLiteral("Every 10 min: sent at the end of a transmission, before the key is released."));
    QVERIFY(!send->isEnabled()); // nothing to send

    // Typed: only what CW sends, in upper case.
    QTest::keyClicks(text, "  ");
    // The session gets the spaces as typed, so Send cannot simply depend on the text being
    // non-empty.
    QCOMPARE(fakes.session.cwText(), QStringLiteral("  "));
    QVERIFY(!send->isEnabled()); // spaces only
    text->clear();
    QTest::keyClicks(text, "de f4xyz!/p");
    QTest::sendKeyEvent(QTest::Click, text, Qt::Key_Eacute, QStringLiteral("\u00e9"), Qt::NoModifier);
    QTest::keyClicks(text, " ?");
    // The "!" and the accented letter are dropped one by one while the keys around them still
    // arrive, and the letters are raised to upper case on the way.
    QCOMPARE(text->text(), QStringLiteral("DE F4XYZ/P ?"));
    QCOMPARE(fakes.session.cwText(), QStringLiteral("DE F4XYZ/P ?"));
    QVERIFY(send->isEnabled());
    QCOMPARE(send->accessibleName(), QStringLiteral("Send identification"));
    // The box already holds 12 characters, so 100 more would make 112; the rest is refused once
    // the limit is reached.
    QTest::keyClicks(text, QString(100, u'E'));
    QCOMPARE(text->text().size(), kMaxCwTextLength);
    QCOMPARE(fakes.session.cwText(), text->text());

    wpm->setValue(35);
    // One step is 50 Hz: from 800 to 850.
    pitch->stepUp();
    // Zero is shown as a word instead of a number, and the hint changes with it.
    autoMinutes->setValue(0);
    QCOMPARE(fakes.session.cwWpm(), 35);
    QCOMPARE(fakes.session.cwPitch(), 850);
    QCOMPARE(fakes.session.cwAutoMinutes(), 0);
    QCOMPARE(autoMinutes->text(), QStringLiteral("Off"));
    QCOMPARE(hint->text(), QStringLiteral("Automatic identification off."));

    // The session to the controls.
    fakes.session.setCwText("CQ");
    // These three are the highest values the settings reader accepts. A spin box with a narrower
    // range would clamp them and fail the comparisons below.
    fakes.session.setCwWpm(50);
    fakes.session.setCwPitch(3000);
    fakes.session.setCwAutoMinutes(120);
    QCOMPARE(text->text(), QStringLiteral("CQ"));
    QCOMPARE(wpm->value(), 50);
    QCOMPARE(pitch->value(), 3000);
    QCOMPARE(autoMinutes->text(), QStringLiteral("120 min"));
    QCOMPARE(hint->text(), QStringLiteral("Every 120 min: sent at the end of a transmission, before the key is released."));
    // Emptying the text from the session has to disable Send just as deleting it by hand would.
    fakes.session.setCwText(QString());
    QVERIFY(!send->isEnabled());
}

void CwSubToneWindowTest::sendPlaysTheIdentificationAndStopsIt() {
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    child<QAction>(*form, "MenuCw")->trigger();
    auto* text = child<QLineEdit>(*form, "cwTextEdit");
    auto* send = child<QPushButton>(*form, "cwSendButton");
    QTest::keyClicks(text, "te");
    child<QSpinBox>(*form, "cwWpmSpin")->setValue(50); // a dot of 24 ms
    // At 1000 Hz one period lasts 1 ms, so periods can be counted as milliseconds further down.
    child<QSpinBox>(*form, "cwPitchSpin")->setValue(1000);

    // Created before the click so that the change to true is recorded too.
    QSignalSpy identifying(&fakes.session, &ToneSession::identifyingChanged);
    send->click();
    QVERIFY(fakes.session.identifying());
    QCOMPARE(send->text(), QStringLiteral("Stop"));
    QCOMPARE(send->accessibleName(), QStringLiteral("Stop identification"));
    std::vector<AudioSample> sound;
    // Played in 10 ms blocks until the session says it has finished. The 2000 ms limit makes an
    // identification that never ends fail the test instead of hanging it; "TE" needs only 7 dots,
    // 168 ms.
    for (int ms = 0; fakes.session.identifying() && ms < 2000; ms += 10) {
        const std::vector<AudioSample> block = play(fakes, 10);
        sound.insert(sound.end(), block.begin(), block.end());
    }
    // One start and one end, with no flicker between the letters.
    QCOMPARE(changes<bool>(identifying), (QList<bool>{true, false}));
    QCOMPARE(send->text(), QStringLiteral("Send"));
    // T E: a dash of three dots, the three dots between letters, a dot.
    const QList<qint64> runs = keyedRuns(sound);
    QCOMPARE(runs.size(), 3);
    // A dot lasts 1200 / 50 = 24 ms, so the dash and the gap should each be near 72 ms. The 2 ms
    // of tolerance leaves room for edges whose quietest samples round to 0.
    const qint64 dot = framesOfMs(24);
    const qint64 tolerance = framesOfMs(2);
    QVERIFY2(std::abs(runs[0] - 3 * dot) <= tolerance && std::abs(-runs[1] - 3 * dot) <= tolerance &&
                 std::abs(runs[2] - dot) <= tolerance,
             qPrintable(QStringLiteral("%1 %2 %3").arg(runs[0]).arg(runs[1]).arg(runs[2])));
    // At its pitch: the dash's middle 50 ms hold 50 periods.
    const std::int64_t dashStart = soundStartFrame(sound);
    // From 10 to 60 ms lies well inside the 72 ms dash, away from its edges. 50 periods make about
    // 100 sign changes, hence the division by 2; one period either way depends on where the window
    // cuts the wave.
    const int periods = signChanges(sound, dashStart + framesOfMs(10), dashStart + framesOfMs(60)) / 2;
    QVERIFY2(std::abs(periods - 50) <= 1, qPrintable(QString::number(periods)));

    // Send while the identification is on the air stops it.
    fakes.session.setCwText("TEST TEST TEST");
    // The text has to outlast the 100 ms played next: a single TEST takes 21 dots, 504 ms at this
    // speed.
    send->click();
    QVERIFY(soundingFrames(play(fakes, 100)) > 0);
    QCOMPARE(send->text(), QStringLiteral("Stop"));
    send->click();
    // The stop may take a moment to reach the stream, so playing goes on until the session is off
    // the air; only then is silence required.
    QVERIFY(playUntil(fakes, [&] { return !fakes.session.onAir(); }, 200));
    QCOMPARE(soundingFrames(play(fakes, 50)), 0);
    QVERIFY(!fakes.session.identifying());
    QCOMPARE(send->text(), QStringLiteral("Send"));

    // Enter in the text sends it once.
    QSignalSpy handedOver(&fakes.session, &ToneSession::playbackStarting);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    // A second count would mean that the key press was acted on twice, for example by the text box
    // and by the button. The spy was made after the earlier sends, so they are not included.
    QCOMPARE(handedOver.count(), 1);
    QVERIFY(fakes.session.identifying());
    QVERIFY(soundingFrames(play(fakes, 100)) > 0);
    // Nothing in the whole test, the early stop included, may have brought up a message.
    QCOMPARE(fakes.messages.shown, QStringList());
}

void CwSubToneWindowTest::settingsReadAndWritten() {
    QTemporaryDir dir;
    // Each key under test comes twice, first with a good value and then with one that is refused:
    // 99.9 is no CTCSS tone, 31 is above 30 and 4 is below 5. The order matters, because a bad
    // value that got through would replace the good one.
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"),
                       "FTONE=1500\r\nSUBTONE=100\r\nSUBTONE=99.9\r\nSUBTONELEVEL=18\r\nSUBTONELEVEL=31\r\n"
                       "TURNOFF=1\r\nTURNOFF=2\r\nCWTEXT=de f4xyz\r\nCWTEXT=F4XYZ!\r\nCWWPM=25\r\nCWWPM=4\r\n"
                       "CWPITCH=650\r\nCWPITCH=3001\r\nCWAUTO=0\r\nCWAUTO=121\r\n"));
    {
        // The fakes and the window live only in this block, so both are gone before the file is
        // read again.
        FakeServices fakes;
        auto form = openWindow(fakes, dir.path());
        QVERIFY(form);
        form->applySettingsOnce();
        QCOMPARE(child<QComboBox>(*form, "subToneCombo")->currentText(), QStringLiteral("100.0 Hz"));
        QCOMPARE(child<QSpinBox>(*form, "subToneLevelSpin")->value(), 18);
        QVERIFY(child<QCheckBox>(*form, "turnOffCheck")->isChecked());
        // The reader hands the text over in lower case as it stands in the file; the upper case
        // comes from the window's side.
        QCOMPARE(child<QLineEdit>(*form, "cwTextEdit")->text(), QStringLiteral("DE F4XYZ"));
        QCOMPARE(child<QSpinBox>(*form, "cwWpmSpin")->value(), 25);
        QCOMPARE(child<QSpinBox>(*form, "cwPitchSpin")->value(), 650);
        QCOMPARE(child<QSpinBox>(*form, "cwAutoSpin")->value(), 0);
        // 100.0 Hz is tone 13, and the session must hold the same choice as the combo shows.
        QCOMPARE(fakes.session.subTone(), (SubToneSetting{13, 0, false}));
        QCOMPARE(fakes.session.cwText(), QStringLiteral("DE F4XYZ"));

        auto* combo = child<QComboBox>(*form, "subToneCombo");
        // From here every control of both panels gets a value different from the one read, so an
        // old value in the written file cannot pass for a new one.
        combo->setCurrentIndex(combo->findText("047I"));
        child<QSpinBox>(*form, "subToneLevelSpin")->setValue(6);
        // It was ticked by TURNOFF=1, so one click switches it off.
        child<QCheckBox>(*form, "turnOffCheck")->click();
        auto* text = child<QLineEdit>(*form, "cwTextEdit");
        text->clear();
        QTest::keyClicks(text, "f4xyz/p");
        child<QSpinBox>(*form, "cwWpmSpin")->setValue(12);
        child<QSpinBox>(*form, "cwPitchSpin")->setValue(1200);
        child<QSpinBox>(*form, "cwAutoSpin")->setValue(15);
        // The result is checked because a window that refused to close would leave the file
        // unproven.
        QVERIFY(form->close());
    }
    const QString written = QString::fromUtf8(readBytes(dir.filePath("Pelmora.ini")));
    // Only the tail is compared, starting at DCS with its default code. SUBTONE following it
    // directly also shows that no LANGUAGE line is written when no language was chosen.
    QVERIFY2(written.endsWith("\r\nDCS=023N\r\nSUBTONE=047I\r\nSUBTONELEVEL=6\r\nTURNOFF=0\r\nCWTEXT=F4XYZ/P\r\n"
                              "CWWPM=12\r\nCWPITCH=1200\r\nCWAUTO=15\r\n"),
             qPrintable(written));
}

// The generated code included below needs the full class definition, so it has to stay after the
// class.
QTEST_MAIN(CwSubToneWindowTest)
#include "CwSubToneWindowTest.moc"
