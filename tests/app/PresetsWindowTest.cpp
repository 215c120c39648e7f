// The preset panel as the user handles it: the caret after a filtered text, typing, the focus on
// ticking, and the ways the panel opens and closes.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Works the preset panel through clicks, keys, the clipboard and setPresetText(), and checks
// mainly what the widgets then show: text, caret, ticks, focus and panel visibility. Each test
// function or data row gets its own window and fakes in t_, made by init() and dropped by
// cleanup(). Tests that need focus or visible panels start with showWindow(), then open the panel
// by showPresets() or by a right click. The last test also asks the session and the fake sound
// output whether anything started to play.
class PresetsWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<WindowUnderTest>(); }
    void cleanup() { t_.reset(); }
    void filteredTextPutsTheCaretAtTheEnd_data();
    void filteredTextPutsTheCaretAtTheEnd();
    void typingKeepsKeysAndPutsTheCaretAtTheEnd();
    void tickedPresetTakesTheFocus();
    void rightClickOnSequenceOpensThePanelOnly();

  private:
    void showWindow();
    MainWindow& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    // Filled only from init() to cleanup(); references taken through form() or fakes() must not
    // outlive the test.
    std::unique_ptr<WindowUnderTest> t_;
};

// Waits until the window is active, because without that the focus checks in the tests could not
// succeed.
void PresetsWindowTest::showWindow() {
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
}

// One text is enough for both rows, as they differ only in the way the text gets in.
void PresetsWindowTest::filteredTextPutsTheCaretAtTheEnd_data() {
    QTest::addColumn<bool>("paste"); // else read from the settings file
    QTest::newRow("pasted") << true;
    QTest::newRow("from settings") << false;
}

void PresetsWindowTest::filteredTextPutsTheCaretAtTheEnd() {
    QFETCH(bool, paste);
    // The blanks, the dash and xyz drop out, while upper and lower case stay as given: 16
    // characters become 10, so the caret is expected at 10.
    const QString text = QStringLiteral("12 34-ab*#xyz CD");
    const QString kept = QStringLiteral("1234ab*#CD");
    QLineEdit* edit = controlsOf(form()).presetEdits[6];
    if (paste) {
        edit->setText(QStringLiteral("0"));
        // With the 0 selected, the paste replaces it; otherwise it would remain in front of the
        // kept characters.
        edit->selectAll();
        QApplication::clipboard()->setText(text);
        edit->paste();
    } else {
        // Takes the place of reading the settings file: the text goes straight to preset 6, the
        // same field the paste uses.
        form().setPresetText(6, text);
    }
    QCOMPARE(edit->text(), kept);
    QCOMPARE(edit->cursorPosition(), kept.size());
    QVERIFY(!edit->hasSelectedText());
}

void PresetsWindowTest::typingKeepsKeysAndPutsTheCaretAtTheEnd() {
    showWindow();
    form().showPresets();
    QLineEdit* edit = controlsOf(form()).presetEdits[2];
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The x is dropped as it is typed, so the caret stops at 2 behind the kept digits.
    QTest::keyClicks(edit, QStringLiteral("12x"));
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(edit->cursorPosition(), 2);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);
    // Typed at position 1, between 1 and 2. The caret then belongs at 3, the end of 152, and not
    // at 2 right behind the new digit.
    QTest::keyClick(edit, Qt::Key_5);
    QCOMPARE(edit->text(), QStringLiteral("152"));
    QCOMPARE(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Home);
    // The letter g is no key, yet typing it at position 0 still sends the caret to the end.
    QTest::keyClicks(edit, QStringLiteral("g"));
    QCOMPARE(edit->text(), QStringLiteral("152"));
    QCOMPARE(edit->cursorPosition(), 3);
    QVERIFY(!edit->hasSelectedText());
}

// A box ticked with the mouse sends the focus to its preset and unticks the other; unticking the
// selected box leaves the focus where it was.
void PresetsWindowTest::tickedPresetTakesTheFocus() {
    showWindow();
    form().showPresets();
    QTest::mouseClick(controlsOf(form()).presetChecks[5], Qt::LeftButton);
    // Waits for the focus, which need not have moved by the time the click returns.
    QTRY_COMPARE(QApplication::focusWidget(), controlsOf(form()).presetEdits[5]);

    QTest::mouseClick(controlsOf(form()).presetChecks[3], Qt::LeftButton);
    QVERIFY(controlsOf(form()).presetChecks[3]->isChecked());
    QVERIFY(!controlsOf(form()).presetChecks[5]->isChecked());
    QTRY_COMPARE(QApplication::focusWidget(), controlsOf(form()).presetEdits[3]);

    // Moves the focus to a preset that is not ticked, so that any focus change caused by the
    // unticking can be seen.
    controlsOf(form()).presetEdits[8]->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), controlsOf(form()).presetEdits[8]);
    // Unticking from code keeps the mouse out of it, as a click may give the box the focus.
    controlsOf(form()).presetChecks[3]->setChecked(false);
    for (int n = 1; n <= ToneSession::kPresetCount; ++n)
        QVERIFY(!controlsOf(form()).presetChecks[n]->isChecked());
    QCOMPARE(QApplication::focusWidget(), controlsOf(form()).presetEdits[8]);
}

void PresetsWindowTest::rightClickOnSequenceOpensThePanelOnly() {
    showWindow();
    // With 12 in the recorder there is something to play, so the silence checked below is due to
    // the right button.
    controlsOf(form()).recorderEdit->setText(QStringLiteral("12"));
    QVERIFY(controlsOf(form()).presetPanel->isHidden());
    QTest::mouseClick(controlsOf(form()).playSequenceButton, Qt::RightButton);
    QVERIFY(controlsOf(form()).presetPanel->isVisible());
    QVERIFY(controlsOf(form()).ctcssPanel->isHidden());
    // Playing would show in one of two ways: as a busy session, or as sounding frames in what
    // play() gets from the fakes.
    QVERIFY(!form().session().busy());
    QCOMPARE(soundingFrames(play(fakes(), 50)), 0);
    QCOMPARE(fakes().messages.shown, QStringList{});
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("12"));

    controlsOf(form()).presetEdits[1]->setFocus();
    QTRY_VERIFY(controlsOf(form()).presetEdits[1]->hasFocus());
    // Closing by Escape also brings back the CTCSS panel, which was hidden while the presets were
    // open.
    QTest::keyClick(controlsOf(form()).presetEdits[1], Qt::Key_Escape);
    QVERIFY(controlsOf(form()).presetPanel->isHidden());
    QVERIFY(controlsOf(form()).ctcssPanel->isVisible());
}

// Supplies main() with a QApplication, which widgets require. The moc include below is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(PresetsWindowTest)
#include "PresetsWindowTest.moc"
