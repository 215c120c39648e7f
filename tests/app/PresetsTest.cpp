// The preset panel: key characters only in every preset, one preset selected at most, and the ways the
// panel opens and closes.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Drives a real MainWindow built over fake services and reads the results back from its widgets
// and its session. Qt Test calls init() before each test function and each data row and cleanup()
// after it, so no preset text, tick or open panel carries over. The filter test runs on a window
// that is not shown, while the tests that depend on focus or visibility call showWindow() first.
// Widgets are reached through controlsOf(), whose preset arrays are indexed by preset number,
// counted from 1.
class PresetsTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup() { t_.reset(); }
    void presetsKeepOnlyKeyCharacters_data();
    void presetsKeepOnlyKeyCharacters();
    void typingKeepsKeysAndPutsTheCaretAtTheEnd();
    void oneSelectedPresetAtMost();
    void rightClickOnSequenceOpensThePanelOnly();

  private:
    void showWindow();
    MainWindow& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    // Owns the window and its fakes for one test. form() and fakes() hand out references into it,
    // so these hold only between init() and cleanup().
    std::unique_ptr<WindowUnderTest> t_;
};

void PresetsTest::init() {
    t_ = std::make_unique<WindowUnderTest>();
}

// Keyboard focus goes only to widgets of an active window, so the focus checks need this wait and
// not just show().
void PresetsTest::showWindow() {
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
}

void PresetsTest::presetsKeepOnlyKeyCharacters_data() {
    QTest::addColumn<bool>("paste"); // else read from the settings file
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // Runs the same five texts through both ways in, giving ten rows. The way is part of the row
    // name, which keeps the names distinct.
    for (bool paste : {true, false}) {
        const char* how = paste ? "pasted" : "from settings";
        QTest::addRow("%s: blanks, dashes, letters", how) << paste << "12 34-ab*#xyz CD"
                                                          << "1234ab*#CD";
        // The letter e comes right after the last accepted letter, d, so this row also guards the
        // upper bound of the letter range.
        QTest::addRow("%s: last character no key", how) << paste << "123e"
                                                        << "123";
        // Nothing survives here, so the expected text is empty and the expected caret position is
        // 0.
        QTest::addRow("%s: no key character at all", how) << paste << "xyz -+"
                                                          << "";
        // A fullwidth two, an Arabic-Indic three and a Cyrillic A stand between 1 and #. A filter
        // built on a Unicode digit test such as QChar::isDigit() would let the first two through.
        QTest::addRow("%s: look-alikes", how) << paste << QStringLiteral("1\uFF12\u0663\u0410#") << "1#";
        QTest::addRow("%s: keys only", how) << paste << "*0#Dd"
                                            << "*0#Dd";
    }
}

void PresetsTest::presetsKeepOnlyKeyCharacters() {
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QLineEdit* edit = controlsOf(form()).presetEdits[6];
    if (paste) {
        // The selected 0 must be replaced by the paste. If the paste did nothing, the 0 would stay
        // and the comparison would fail, even in the row that expects an empty text.
        edit->setText(QStringLiteral("0"));
        edit->selectAll();
        QApplication::clipboard()->setText(text);
        edit->paste();
    } else {
        form().setPresetText(6, text);
    }
    QCOMPARE(edit->text(), kept);
    QCOMPARE(edit->cursorPosition(), kept.size());
    QVERIFY(!edit->hasSelectedText());
}

void PresetsTest::typingKeepsKeysAndPutsTheCaretAtTheEnd() {
    showWindow();
    form().showPresets();
    QLineEdit* edit = controlsOf(form()).presetEdits[2];
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("12x"));
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(edit->cursorPosition(), 2);
    // Home and Right put the caret at 1, so 5 lands between 1 and 2. Plain typing would leave the
    // caret at 2; the expected 3 shows that it moves to the end.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_5);
    QCOMPARE(edit->text(), QStringLiteral("152"));
    QCOMPARE(edit->cursorPosition(), 3);
    // A refused key changes no text but still moves the caret, here from 0 to 3.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("g"));
    QCOMPARE(edit->text(), QStringLiteral("152"));
    QCOMPARE(edit->cursorPosition(), 3);
    QVERIFY(!edit->hasSelectedText());
}

void PresetsTest::oneSelectedPresetAtMost() {
    showWindow();
    form().showPresets();
    QTest::mouseClick(controlsOf(form()).presetChecks[5], Qt::LeftButton);
    QCOMPARE(form().session().selectedPreset(), 5);
    // The check retries while events are processed, so the focus may arrive some time after the
    // click.
    QTRY_COMPARE(QApplication::focusWidget(), controlsOf(form()).presetEdits[5]);

    QTest::mouseClick(controlsOf(form()).presetChecks[3], Qt::LeftButton);
    QVERIFY(controlsOf(form()).presetChecks[3]->isChecked());
    QVERIFY(!controlsOf(form()).presetChecks[5]->isChecked());
    QCOMPARE(form().session().selectedPreset(), 3);
    QTRY_COMPARE(QApplication::focusWidget(), controlsOf(form()).presetEdits[3]);

    // Unchecking the selected box leaves none selected and the focus where it was.
    controlsOf(form()).presetEdits[8]->setFocus();
    // Preset 8 takes no part in the ticking, so a focus wrongly sent to preset 3 or 5 by the
    // unticking would show up below.
    QTRY_COMPARE(QApplication::focusWidget(), controlsOf(form()).presetEdits[8]);
    // Set from code, since a mouse click could itself move the focus to the box.
    controlsOf(form()).presetChecks[3]->setChecked(false);
    // 0 stands for no selected preset, which is why the loop below starts at 1.
    QCOMPARE(form().session().selectedPreset(), 0);
    for (int n = 1; n <= ToneSession::kPresetCount; ++n)
        QVERIFY(!controlsOf(form()).presetChecks[n]->isChecked());
    QCOMPARE(QApplication::focusWidget(), controlsOf(form()).presetEdits[8]);
}

void PresetsTest::rightClickOnSequenceOpensThePanelOnly() {
    showWindow();
    // Gives the button a sequence it could play, so that the empty list of device calls below
    // means something.
    controlsOf(form()).recorderEdit->setText(QStringLiteral("12"));
    QVERIFY(controlsOf(form()).presetPanel->isHidden());
    QTest::mouseClick(controlsOf(form()).playSequenceButton, Qt::RightButton);
    QVERIFY(controlsOf(form()).presetPanel->isVisible());
    QVERIFY(controlsOf(form()).ctcssPanel->isHidden());
    QCOMPARE(fakes().device.calls.size(), 0u);
    QCOMPARE(fakes().messages.shown, QStringList{});
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("12"));

    controlsOf(form()).presetEdits[1]->setFocus();
    QTRY_VERIFY(controlsOf(form()).presetEdits[1]->hasFocus());
    // Escape in a preset field swaps the panels back: the preset panel hides and the CTCSS panel
    // shows again.
    QTest::keyClick(controlsOf(form()).presetEdits[1], Qt::Key_Escape);
    QVERIFY(controlsOf(form()).presetPanel->isHidden());
    QVERIFY(controlsOf(form()).ctcssPanel->isVisible());
}

QTEST_MAIN(PresetsTest)
#include "PresetsTest.moc"
