// Which handler a key, a shortcut, a mouse button or a change made from code reaches. The window under
// test logs its handler calls instead of acting on them (except the panel switching, which is real); where
// what a key plays or puts into the recorder counts, a window that plays on the scripted stream stands in.
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowControls.h"
#include "ToneDriving.h"
#include "app/MainWindow.h"
#include "app/SpinEdit.h"

#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <algorithm>

namespace {
// Overrides the handlers of MainWindow so that each call adds its name, and its number where it
// has one, to one list. Comparing that list with an expected one checks which handler ran, how
// often and in what order. Most overrides leave out the base call, so nothing is played. A new
// handler needs an override here before these tests can see it.
class LoggedWindow : public MainWindow {
  public:
    // Handlers called while the base constructor runs are still those of MainWindow, as C++ does
    // not reach an override before the derived part exists. The list therefore starts empty.
    explicit LoggedWindow(FakeServices& fakes) : MainWindow(fakes.services()) {}
    QStringList calls;

    void toggle() override { calls << "toggle"; }
    void playDtmfKey(int keyIndex) override { calls << QStringLiteral("playDtmfKey(%1)").arg(keyIndex); }
    void playCtcss(int n) override { calls << QStringLiteral("playCtcss(%1)").arg(n); }
    void playFreeTone() override { calls << "playFreeTone"; }
    void playBurst() override { calls << "playBurst"; }
    void freeToneTextChanged() override { calls << "freeToneTextChanged"; }
    void leftLevelChanged() override { calls << "leftLevelChanged"; }
    void rightLevelChanged() override { calls << "rightLevelChanged"; }
    void channelSwitched() override { calls << "channelSwitched"; }
    void correctionChanged() override { calls << "correctionChanged"; }
    // Logs the character as its code, so '1' gives recorderKeyTyped(49) and Backspace gives
    // recorderKeyTyped(8). The key is passed by reference and is handed back as a null character;
    // the typing test expects the box to stay empty after that.
    void recorderKeyTyped(QChar& key) override {
        calls << QStringLiteral("recorderKeyTyped(%1)").arg(key.unicode());
        key = QChar();
    }
    void playSequence() override { calls << "playSequence"; }
    void clearRecorder() override { calls << "clearRecorder"; }
    // Logs first and then really switches the panels, since several tests look at which panel is
    // visible. Whatever the switch sets off, such as a box losing the focus, is therefore logged
    // after this entry.
    void showPresets() override {
        calls << "showPresets";
        MainWindow::showPresets();
    }
    void hidePresets() override {
        calls << "hidePresets";
        MainWindow::hidePresets();
    }
    void stopSequence() override { calls << "stopSequence"; }
    // The button is logged by its Qt value: 1 is the left one, 4 the middle one.
    void stopSequencePressed(Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) override {
        calls << QStringLiteral("stopSequencePressed(%1)").arg(int(b));
    }
    void stopSequenceReleased(Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) override {
        calls << QStringLiteral("stopSequenceReleased(%1)").arg(int(b));
    }
    void presetTicked(int n) override { calls << QStringLiteral("presetTicked(%1)").arg(n); }
    void presetEdited(int n) override { calls << QStringLiteral("presetEdited(%1)").arg(n); }
    void exitClicked() override { calls << "exitClicked"; }
    // Agrees to the close at once through the reference, so that the closing test gets as far as
    // saveOnClose().
    void prepareToClose(bool& canClose) override {
        calls << "prepareToClose";
        canClose = true;
    }
    // The base version writes the settings; it is not called, so this step leaves no file behind.
    void saveOnClose() override { calls << "saveOnClose"; }
};

// Builds the entry that recorderKeyTyped() logs for a character. The two formats must stay the
// same, or the comparisons fail for keys that did arrive.
QString keyText(char16_t c) {
    return QStringLiteral("recorderKeyTyped(%1)").arg(int(c));
}
} // namespace

// Most tests send input to the logging window made by init() and compare its call list. The tests
// with playbacks to count first call showPlayingForm() and from then on use only the window it
// returns, with that window's own fakes. The slots ending in _data fill the rows for the test of
// the same name.
class MainWindowKeysTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void initialFocusIsStart();
    void enterPressesStartOrTheFocusedButton_data();
    void enterPressesStartOrTheFocusedButton();
    void enterFallsToSequenceWhenStartCannotTakeFocus();
    void escapeClosesPresetsOnlyWhileShown();
    void menuShortcutsWorkInsideEdits_data();
    void menuShortcutsWorkInsideEdits();
    void altKeysPressTheirButtons();
    void recorderTurnsTypedCharactersIntoKeyPresses();
    void recorderTakesPastedTextAsItIs();
    void tabLeavesTheRecorder_data();
    void tabLeavesTheRecorder();
    void tabOutOfTheRecorderHoldsWhileKeysPlay_data();
    void tabOutOfTheRecorderHoldsWhileKeysPlay();
    void recorderKeysWithModifiersAreShortcuts_data();
    void recorderKeysWithModifiersAreShortcuts();
    void changesFromCodeRaiseHandlers_data();
    void changesFromCodeRaiseHandlers();
    void clicksReachTheirHandlers();
    void sequenceButtonsSeeEveryMouseButton();
    void closingRunsQueryThenClose();

  private:
    // A window that plays for real on the scripted stream, shown and active in place of the logging one.
    std::unique_ptr<WindowUnderTest> showPlayingForm();

    // Fresh per test: the session holds what the previous window was left with.
    std::unique_ptr<FakeServices> fakes_;
    // Owned by the fixture: init() creates it and cleanup() deletes it.
    LoggedWindow* form_ = nullptr;
};

// Returns null when the new window does not become active in time, so callers check the result
// before they use it. The caller owns the window, which goes away at the end of the test; the
// logging window stays hidden until cleanup().
std::unique_ptr<WindowUnderTest> MainWindowKeysTest::showPlayingForm() {
    // Only one window can hold the keyboard focus, so the logging one makes room first.
    form_->hide();
    auto t = std::make_unique<WindowUnderTest>();
    t->form->show();
    t->form->activateWindow();
    if (!QTest::qWaitForWindowActive(t->form.get())) return nullptr;
    return t;
}

// The fakes come first because the window is built on their services. The test waits until the
// window is active, as focus and shortcuts depend on it.
void MainWindowKeysTest::init() {
    fakes_ = std::make_unique<FakeServices>();
    form_ = new LoggedWindow(*fakes_);
    form_->hidePresets(); // the CTCSS grid shows, as after the first activation
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    // hidePresets() above has logged itself. Clearing the list last lets a test compare it with
    // its own calls alone.
    form_->calls.clear();
}

// The window goes before the fakes, since it was built on their services and may still use them
// while it is destroyed.
void MainWindowKeysTest::cleanup() {
    delete form_;
    form_ = nullptr;
    fakes_.reset();
}

// No code in the fixture sets a focus, so this is the window's own choice on being shown.
void MainWindowKeysTest::initialFocusIsStart() {
    QCOMPARE(QApplication::focusWidget(), controlsOf(form_).startButton);
}

// Enter on anything but a push button counts as a press of Start, which logs toggle; a focused
// push button is pressed itself. Keypad handlers get an index and not the digit: Button5 is key 6.
void MainWindowKeysTest::enterPressesStartOrTheFocusedButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("in the frequency box") << "edtF1" << int(Qt::Key_Return) << QStringList{"toggle"};
    QTest::newRow("keypad Enter in a spin edit")
        << "SpinEditDuree" << int(Qt::Key_Enter) << QStringList{"toggle"};
    QTest::newRow("in the recorder") << "EditDTMF" << int(Qt::Key_Return) << QStringList{"toggle"};
    QTest::newRow("on a level bar") << "tkbLeftLevel" << int(Qt::Key_Return) << QStringList{"toggle"};
    QTest::newRow("on a check box") << "chkLeft" << int(Qt::Key_Return) << QStringList{"toggle"};
    QTest::newRow("on Start") << "btnStart" << int(Qt::Key_Return) << QStringList{"toggle"};
    QTest::newRow("on a keypad button") << "Button5" << int(Qt::Key_Return) << QStringList{"playDtmfKey(6)"};
    QTest::newRow("on a CTCSS button")
        << "buttonCTCSS2" << int(Qt::Key_Return) << QStringList{"playCtcss(2)"};
    QTest::newRow("on TONE") << "ButtonTone" << int(Qt::Key_Enter) << QStringList{"playFreeTone"};
    QTest::newRow("on Exit") << "btnExit" << int(Qt::Key_Return) << QStringList{"exitClicked"};
}

void MainWindowKeysTest::enterPressesStartOrTheFocusedButton() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QStringList, expected);
    auto* target = form_->findChild<QWidget*>(focus);
    target->setFocus();
    // The focus may arrive only after some events have been handled, so it is awaited; a key sent
    // too early would test the wrong control.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Qt has two codes for Enter: Key_Return for the main one and Key_Enter for the one on the
    // number pad, which real keyboards send with the keypad modifier.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(form_->calls, expected);
}

// Enter goes to Start, then to Sequence, then to nothing. The first press finds Start disabled and
// reaches Sequence; the second finds both disabled.
void MainWindowKeysTest::enterFallsToSequenceWhenStartCannotTakeFocus() {
    controlsOf(form_).freeToneEdit->setFocus();
    QTRY_VERIFY(controlsOf(form_).freeToneEdit->hasFocus());
    controlsOf(form_).startButton->setEnabled(false);
    QTest::keyClick(controlsOf(form_).freeToneEdit, Qt::Key_Return);
    controlsOf(form_).playSequenceButton->setEnabled(false);
    QTest::keyClick(controlsOf(form_).freeToneEdit, Qt::Key_Return);
    // One entry for two presses: the second must neither repeat the sequence nor fall through to
    // another button.
    QCOMPARE(form_->calls, QStringList{"playSequence"});
}

void MainWindowKeysTest::escapeClosesPresetsOnlyWhileShown() {
    controlsOf(form_).freeToneEdit->setFocus();
    QTRY_VERIFY(controlsOf(form_).freeToneEdit->hasFocus());
    QTest::keyClick(controlsOf(form_).freeToneEdit, Qt::Key_Escape);
    QVERIFY(controlsOf(form_).ctcssPanel->isVisible());
    // With the presets hidden, Escape must not call hidePresets() at all, even though a second
    // hiding would change nothing on the screen.
    QCOMPARE(form_->calls, QStringList{});

    form_->showPresets();
    QVERIFY(controlsOf(form_).presetPanel->isVisible());
    QVERIFY(!controlsOf(form_).ctcssPanel->isVisible());
    // The focus is put inside the panel, where the edit itself receives Escape first; the key must
    // still get through to the window.
    controlsOf(form_).presetEdits[3]->setFocus();
    QTRY_VERIFY(controlsOf(form_).presetEdits[3]->hasFocus());
    QTest::keyClick(controlsOf(form_).presetEdits[3], Qt::Key_Escape);
    QVERIFY(!controlsOf(form_).presetPanel->isVisible());
    QVERIFY(controlsOf(form_).ctcssPanel->isVisible());
    // The first entry comes from the test's own call of showPresets(), the second from Escape.
    QCOMPARE(form_->calls, (QStringList{"showPresets", "hidePresets"}));
}

// Three shortcuts in four edits make twelve rows, and one row more covers a control that is no
// edit. Ctrl+X matters most, as a line edit would take it for Cut.
void MainWindowKeysTest::menuShortcutsWorkInsideEdits_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    const QStringList edits = {"edtF1", "EditDTMF", "SpinEditCorrection", "EditDTMF1"};
    for (const QString& edit : edits) {
        QTest::addRow("Ctrl+X in %s", qPrintable(edit))
            << edit << int(Qt::Key_X) << "clearRecorder";
        QTest::addRow("Ctrl+R in %s", qPrintable(edit))
            << edit << int(Qt::Key_R) << "playSequence";
        QTest::addRow("Ctrl+S in %s", qPrintable(edit)) << edit << int(Qt::Key_S) << "showPresets";
    }
    QTest::addRow("Ctrl+X on a button") << "Button1" << int(Qt::Key_X) << "clearRecorder";
}

void MainWindowKeysTest::menuShortcutsWorkInsideEdits() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, expected);
    // EditDTMF1 lies on the preset panel, and a hidden control cannot take the focus.
    if (focus == QLatin1String("EditDTMF1")) form_->showPresets();
    form_->calls.clear();
    auto* target = form_->findChild<QWidget*>(focus);
    // The text is selected so that a Cut would show: the edit would be emptied and "1234" would
    // replace "clip" on the clipboard. Button1 is no line edit and skips this step.
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->setText(QStringLiteral("1234"));
        edit->selectAll();
    }
    // Setting the text has already raised handlers in some of the edits, so the list is cleared
    // again just before the key.
    form_->calls.clear();
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    // Ctrl+S puts the focus into the presets: a number box it leaves brings its text into range then.
    const bool leftSpinEdit = key == Qt::Key_S && qobject_cast<SpinEdit*>(target);
    // Only the correction box with Ctrl+S takes the first branch. showPresets is logged before it
    // moves the focus, so correctionChanged comes second, and the box then turns 1234 into its
    // maximum, 50.
    QCOMPARE(form_->calls, leftSpinEdit ? (QStringList{expected, "correctionChanged"}) : QStringList{expected});
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        QCOMPARE(edit->text(), leftSpinEdit ? QStringLiteral("50") : QStringLiteral("1234")); // no cut
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clip"));
}

// The list is not cleared between the keys, so each comparison also proves that the earlier button
// was not pressed twice.
void MainWindowKeysTest::altKeysPressTheirButtons() {
    controlsOf(form_).freeToneEdit->setFocus();
    QTRY_VERIFY(controlsOf(form_).freeToneEdit->hasFocus());
    QTest::keyClick(controlsOf(form_).freeToneEdit, Qt::Key_S, Qt::AltModifier);
    // A mnemonic holds its button down for a moment before the click comes, so the call is
    // awaited.
    QTRY_COMPARE(form_->calls, QStringList{"toggle"});
    // The key before may have moved the focus, so this one goes to whichever control has it now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    QTRY_COMPARE(form_->calls, (QStringList{"toggle", "exitClicked"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(controlsOf(form_).fileMenu->isVisible());
    // An open menu would take the keyboard input of whatever follows.
    controlsOf(form_).fileMenu->close();
}

// Each character reaches the handler, also 'x', which is no key of the keypad: telling them apart
// is the handler's work and not the box's. Backspace arrives as a character too.
void MainWindowKeysTest::recorderTurnsTypedCharactersIntoKeyPresses() {
    QLineEdit* recorder = controlsOf(form_).recorderEdit;
    recorder->setFocus();
    QTRY_VERIFY(recorder->hasFocus());
    QTest::keyClicks(recorder, QStringLiteral("1a#x"));
    QTest::keyClick(recorder, Qt::Key_Backspace);
    QTest::keyClick(recorder, Qt::Key_C, Qt::ControlModifier); // a shortcut: the handler does not see it
    QCOMPARE(form_->calls, (QStringList{keyText(u'1'), keyText(u'a'), keyText(u'#'), keyText(u'x'), keyText(u'\b')}));
    QCOMPARE(recorder->text(), QString());
    // Text an input method commits is typed as well.
    form_->calls.clear();
    // An input method delivers its text in one event without key presses. The two characters must
    // come out as two handler calls, in order.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("5x"));
    QApplication::sendEvent(recorder, &commit);
    QCOMPARE(form_->calls, (QStringList{keyText(u'5'), keyText(u'x')}));
    QCOMPARE(recorder->text(), QString());
    // Caret keys still move the caret and insert nothing.
    recorder->setText(QStringLiteral("12"));
    form_->calls.clear();
    // Home carries no character to play, so the box handles it itself and the handler hears
    // nothing.
    QTest::keyClick(recorder, Qt::Key_Home);
    QCOMPARE(recorder->cursorPosition(), 0);
    QCOMPARE(form_->calls, QStringList{});
}

// Pasting bypasses the key handler, so the hyphen, the space and the letters stay in the text and
// nothing plays.
void MainWindowKeysTest::recorderTakesPastedTextAsItIs() {
    QLineEdit* recorder = controlsOf(form_).recorderEdit;
    QApplication::clipboard()->setText(QStringLiteral("12-34 ab"));
    recorder->paste();
    QCOMPARE(recorder->text(), QStringLiteral("12-34 ab"));
    QCOMPARE(form_->calls, QStringList{});

    // The user may fill it up to 500 characters; the program's own text is not limited.
    recorder->setText(QString(490, u'1'));
    QApplication::clipboard()->setText(QString(30, u'2'));
    recorder->end(false);
    recorder->paste();
    // 490 characters are there and 30 are pasted, so only the first 10 fit below the limit of 500.
    QCOMPARE(recorder->text(), QString(490, u'1') + QString(10, u'2'));
    // The maximum length of a QLineEdit would cut this text to 500 as well, so the limit has to
    // lie in the user's input alone. Pasting into a text that is already too long adds nothing and
    // does not shorten it either.
    recorder->setText(QString(600, u'3'));
    QCOMPARE(recorder->text().size(), 600);
    recorder->end(false);
    recorder->paste();
    QCOMPARE(recorder->text().size(), 600);
}

// Qt reports Shift+Tab as Key_Backtab. Forward, the neighbour depends on the panel that shows,
// CTCSS grid or presets; backward it is ButtonD either way.
void MainWindowKeysTest::tabLeavesTheRecorder_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("presetsShown");
    QTest::addColumn<QString>("expected"); // the recorder's neighbour in the window's tab order
    QTest::newRow("Tab to CTCSS") << int(Qt::Key_Tab) << int(Qt::NoModifier) << false << "ButtonCTCSS1";
    QTest::newRow("Shift+Tab to keypad")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false << "ButtonD";
    QTest::newRow("Tab to close presets")
        << int(Qt::Key_Tab) << int(Qt::NoModifier) << true << "BitBtnCloseDTMF";
    QTest::newRow("Shift+Tab with presets")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << true << "ButtonD";
}

void MainWindowKeysTest::tabLeavesTheRecorder() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, presetsShown);
    QFETCH(QString, expected);
    if (presetsShown) form_->showPresets();
    QLineEdit* recorder = controlsOf(form_).recorderEdit;
    recorder->setText(QStringLiteral("12"));
    recorder->setFocus();
    QTRY_VERIFY(recorder->hasFocus());
    // showPresets() and the new text may have logged calls; only what Tab causes counts here.
    form_->calls.clear();
    QTest::keyClick(recorder, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    QCOMPARE(form_->calls, QStringList{}); // nothing played
    QCOMPARE(recorder->text(), QStringLiteral("12"));
}

// The first column picks the case in the test's switch. In the first two rows sound goes on or
// starts again without a click, so the focus has to stay where Tab put it.
void MainWindowKeysTest::tabOutOfTheRecorderHoldsWhileKeysPlay_data() {
    QTest::addColumn<int>("after");     // what plays once Tab has left the recorder
    QTest::addColumn<QString>("focus"); // where the focus is then
    QTest::addColumn<QString>("recorder");
    // clang-format off
    QTest::newRow("the next keys of a sequence")       << 0 << "ButtonCTCSS1" << "123";
    // The recorder holds "5" and not "55": the restart at the new level must not look like a
    // second key press.
    QTest::newRow("a key restarted at a new level")    << 1 << "ButtonCTCSS1" << "5";
    // A keypad button, and the Sequence button that hides itself, send the focus to the recorder.
    QTest::newRow("a keypad button clicked")           << 2 << "EditDTMF"     << "7";
    // The mouse click hides the button that was clicked, so the focus has to go somewhere; the
    // recorder is the place expected.
    QTest::newRow("a sequence started with the mouse") << 3 << "EditDTMF"     << "12";
    // clang-format on
}

void MainWindowKeysTest::tabOutOfTheRecorderHoldsWhileKeysPlay() {
    QFETCH(int, after);
    QFETCH(QString, focus);
    QFETCH(QString, recorder);
    const std::unique_ptr<WindowUnderTest> t = showPlayingForm();
    QVERIFY(t);
    MainWindow& form = *t->form;
    // Set up before any key is sent, so that it counts every playback from the first on.
    QSignalSpy handedOver(&form.session(), &ToneSession::playbackStarting);
    QLineEdit* edit = controlsOf(form).recorderEdit;
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    switch (after) {
    case 0:
        edit->setText(QStringLiteral("123"));
        QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier);
        // Waits until the first key has been recorded, so Tab falls in the middle of the sequence
        // and the keys 2 and 3 are still to come. Each of them could pull the focus back.
        QVERIFY(playUntil(*t->fakes, [&] { return edit->text() == QLatin1String("1"); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        break;
    case 1:
        QTest::keyClick(edit, Qt::Key_5);
        play(*t->fakes, 10);
        QTest::keyClick(edit, Qt::Key_Tab);
        controlsOf(form).leftLevelSlider->setValue(10);
        // Called directly, so the new level is applied while the key still sounds and the test
        // need not wait for a timer.
        form.session().applyLevels();
        break;
    case 2:
        QTest::keyClick(edit, Qt::Key_Tab);
        // Index 9 is the key 7, the digit expected in the recorder.
        QTest::mouseClick(controlsOf(form).keypadButtons[9], Qt::LeftButton);
        break;
    case 3:
        edit->setText(QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QTest::mouseClick(controlsOf(form).playSequenceButton, Qt::LeftButton);
        break;
    }
    // Long enough for each case to end by itself, which the next line confirms; the focus is
    // checked only after the last key has played.
    QVERIFY(soundingFrames(play(*t->fakes, 2000)) > 0);
    QVERIFY(!form.session().busy());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(edit->text(), recorder); // a key begun anew at a new level is not recorded again
    // A whole sequence counts as one playback, and a key restarted at a new level does not count
    // again.
    QCOMPARE(handedOver.count(), 1);
}

// The text column is needed because Ctrl changes what a keyboard sends: Ctrl+D arrives as the
// character 4 and not as "d". A handler that looked at the text alone would take Ctrl+1 for a
// plain 1.
void MainWindowKeysTest::recorderKeysWithModifiersAreShortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");     // as the keyboard sends it
    QTest::addColumn<QString>("recorder"); // it holds "12" before the key
    QTest::addColumn<int>("playbacks");    // handed to the engine
    QTest::addColumn<QString>("shown");    // what the key brought up
    // Plain integers, since the column is declared as int; the test turns them back into modifiers
    // when it sends the key.
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, meta = Qt::MetaModifier;
    // clang-format off
    // Typed keys: the key plays and the program appends it.
    QTest::newRow("5")              << int(Qt::Key_5)             << none           << "5"    << "125" << 1 << "";
    QTest::newRow("keypad 5")       << int(Qt::Key_5)             << keypad         << "5"    << "125" << 1 << "";
    QTest::newRow("Shift+3 as #")   << int(Qt::Key_NumberSign)    << shift          << "#"    << "12#" << 1 << "";
    QTest::newRow("Shift+8 as *")   << int(Qt::Key_Asterisk)      << shift          << "*"    << "12*" << 1 << "";
    // Ctrl, Alt or Meta make a shortcut: nothing plays, nothing is inserted.
    QTest::newRow("Alt+1")          << int(Qt::Key_1)             << alt            << "1"    << "12"  << 0 << "";
    QTest::newRow("Alt+keypad 5")   << int(Qt::Key_5)             << (alt | keypad) << "5"    << "12"  << 0 << "";
    QTest::newRow("Ctrl+1")         << int(Qt::Key_1)             << ctrl           << "1"    << "12"  << 0 << "";
    QTest::newRow("Ctrl+#")         << int(Qt::Key_NumberSign)    << ctrl           << "#"    << "12"  << 0 << "";
    QTest::newRow("Ctrl+Shift+#")   << int(Qt::Key_NumberSign)    << (ctrl | shift) << "#"    << "12"  << 0 << "";
    QTest::newRow("Ctrl+*")         << int(Qt::Key_Asterisk)      << ctrl           << "*"    << "12"  << 0 << "";
    QTest::newRow("Meta+5")         << int(Qt::Key_5)             << meta           << "5"    << "12"  << 0 << "";
    QTest::newRow("Ctrl+D")         << int(Qt::Key_D)             << ctrl           << "\x04" << "12"  << 0 << "";
    // The clipboard holds "99" in this test, so a box still reading "12" shows that Ctrl+V does
    // not paste here, although paste() called from code does.
    QTest::newRow("Ctrl+V")         << int(Qt::Key_V)             << ctrl           << "\x16" << "12"  << 0 << "";
    // The window's shortcuts and mnemonics reach their actions.
    QTest::newRow("Ctrl+R replays") << int(Qt::Key_R)             << ctrl           << "\x12" << "12"  << 1 << "";
    QTest::newRow("Ctrl+X clears")  << int(Qt::Key_X)             << ctrl           << "\x18" << ""    << 0 << "";
    QTest::newRow("Ctrl+S presets") << int(Qt::Key_S)             << ctrl           << "\x13" << "12"  << 0 << "presets";
    QTest::newRow("Alt+S Start")    << int(Qt::Key_S)             << alt            << "s"    << "12"  << 1 << "";
    QTest::newRow("Alt+F File")     << int(Qt::Key_F)             << alt            << "f"    << "12"  << 0 << "File menu";
    // clang-format on
}

void MainWindowKeysTest::recorderKeysWithModifiersAreShortcuts() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, recorder);
    QFETCH(int, playbacks);
    QFETCH(QString, shown);
    const std::unique_ptr<WindowUnderTest> t = showPlayingForm();
    QVERIFY(t);
    MainWindow& form = *t->form;
    QLineEdit* edit = controlsOf(form).recorderEdit;
    edit->setText(QStringLiteral("12"));
    QApplication::clipboard()->setText(QStringLiteral("99"));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QSignalSpy handedOver(&form.session(), &ToneSession::playbackStarting);
    // keyClick() would work out the text from the key; here the row's own text goes with the
    // event, as a keyboard would send it.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    // A mnemonic presses its button as a click the user sees: the click comes when the button comes up.
    const QList<QAbstractButton*> buttons = form.findChildren<QAbstractButton*>();
    QTRY_VERIFY(std::none_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isDown(); }));
    const std::vector<AudioSample> heard = play(*t->fakes, 1500); // what the key started, to its end
    // Checked both ways: a row with a playback must be heard, and a row without one must stay
    // silent.
    QCOMPARE(soundingFrames(heard) > 0, playbacks > 0);
    QVERIFY(!form.session().busy());
    const QString brought = controlsOf(form).presetPanel->isVisible() ? QStringLiteral("presets")
                            : controlsOf(form).fileMenu->isVisible()      ? QStringLiteral("File menu")
                                                           : QString();
    // Closed before the comparisons, because a failing one leaves the function at once and would
    // leave the menu open.
    controlsOf(form).fileMenu->close();
    QCOMPARE(brought, shown);
    QCOMPARE(edit->text(), recorder);
    QCOMPARE(handedOver.count(), playbacks);
    // A key that is not accepted must be dropped quietly, without a message box.
    QCOMPARE(t->fakes->messages.shown, QStringList{});
}

// Setting a value from code raises the same handler as a user's change, but only if the value
// really differs. The rows with an empty list set what the control already holds, except the last
// one, whose control has no handler.
void MainWindowKeysTest::changesFromCodeRaiseHandlers_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("untick left channel") << 0 << QStringList{"channelSwitched"};
    QTest::newRow("untick right channel") << 1 << QStringList{"channelSwitched"};
    QTest::newRow("tick an already ticked box") << 2 << QStringList{};
    QTest::newRow("move left bar") << 3 << QStringList{"leftLevelChanged"};
    QTest::newRow("right bar to its own position") << 4 << QStringList{};
    QTest::newRow("right bar beyond range is clamped first") << 5 << QStringList{"rightLevelChanged"};
    QTest::newRow("frequency text") << 6 << QStringList{"freeToneTextChanged"};
    QTest::newRow("same frequency text") << 7 << QStringList{};
    QTest::newRow("correction value") << 8 << QStringList{"correctionChanged"};
    QTest::newRow("tick preset 3") << 9 << QStringList{"presetTicked(3)"};
    QTest::newRow("preset 4 text") << 10 << QStringList{"presetEdited(4)"};
    QTest::newRow("tone length has no handler") << 11 << QStringList{};
}

void MainWindowKeysTest::changesFromCodeRaiseHandlers() {
    QFETCH(int, change);
    QFETCH(QStringList, expected);
    switch (change) {
    case 0:
        controlsOf(form_).leftChannelCheck->setChecked(false);
        break;
    case 1:
        controlsOf(form_).rightChannelCheck->setChecked(false);
        break;
    case 2:
        controlsOf(form_).leftChannelCheck->setChecked(true);
        break;
    case 3:
        controlsOf(form_).leftLevelSlider->setValue(10);
        break;
    case 4:
        // 6 is where the bar stands at the start, so nothing changes.
        controlsOf(form_).rightLevelSlider->setValue(6);
        break;
    case 5:
        // The slider limits 99 to 26 before it reports a change, so the handler runs once and
        // finds a value within the range.
        controlsOf(form_).rightLevelSlider->setValue(99);
        QCOMPARE(controlsOf(form_).rightLevelSlider->value(), 26);
        break;
    case 6:
        // No valid number, but the handler hears of it all the same; judging the text is not left
        // to the box.
        controlsOf(form_).freeToneEdit->setText(QStringLiteral("12a"));
        break;
    case 7:
        // The design text of the box is "1000" already.
        controlsOf(form_).freeToneEdit->setText(QStringLiteral("1000"));
        break;
    case 8:
        controlsOf(form_).correctionEdit->setValue(7);
        break;
    case 9:
        // The index in the array is the number the handler gets, with no shift by one.
        controlsOf(form_).presetChecks[3]->setChecked(true);
        break;
    case 10:
        controlsOf(form_).presetEdits[4]->setText(QStringLiteral("12"));
        break;
    case 11:
        controlsOf(form_).toneLengthEdit->setValue(900);
        break;
    }
    QCOMPARE(form_->calls, expected);
}

// High numbers are used so that a shift by one or a wrongly connected button would show: index 50
// must arrive as 50 and index 13 as 13.
void MainWindowKeysTest::clicksReachTheirHandlers() {
    QTest::mouseClick(controlsOf(form_).ctcssButtons[50], Qt::LeftButton);
    QTest::mouseClick(controlsOf(form_).keypadButtons[13], Qt::LeftButton);
    QTest::mouseClick(controlsOf(form_).burstButton, Qt::LeftButton);
    QTest::mouseClick(controlsOf(form_).startButton, Qt::LeftButton);
    QCOMPARE(form_->calls,
             (QStringList{"playCtcss(50)", "playDtmfKey(13)", "playBurst", "toggle"}));
}

void MainWindowKeysTest::sequenceButtonsSeeEveryMouseButton() {
    // A right button on Sequence opens the presets and plays nothing; the left one plays.
    QTest::mouseClick(controlsOf(form_).playSequenceButton, Qt::RightButton);
    // The list is compared only after the left click, so it also shows that the right click did
    // not start the sequence.
    QVERIFY(controlsOf(form_).presetPanel->isVisible());
    QTest::mouseClick(controlsOf(form_).playSequenceButton, Qt::LeftButton);
    QCOMPARE(form_->calls, (QStringList{"showPresets", "playSequence"}));

    form_->calls.clear();
    // playSequence() only logs in this window and starts nothing, so the test puts the stop button
    // in place of Sequence by hand.
    controlsOf(form_).playSequenceButton->hide();
    controlsOf(form_).stopSequenceButton->setEnabled(true);
    controlsOf(form_).stopSequenceButton->show();
    QTest::mousePress(controlsOf(form_).stopSequenceButton, Qt::MiddleButton);
    QTest::mouseRelease(controlsOf(form_).stopSequenceButton, Qt::MiddleButton);
    QTest::mouseClick(controlsOf(form_).stopSequenceButton, Qt::LeftButton);
    // The middle button gives a press and a release but no click. The left one gives the click as
    // well, after its release, so stopSequence is the last entry.
    QCOMPARE(form_->calls, (QStringList{"stopSequencePressed(4)", "stopSequenceReleased(4)",
                                        "stopSequencePressed(1)", "stopSequenceReleased(1)",
                                        "stopSequence"}));
}

// The question comes before the saving, so a refused close could not write settings. The menu item
// closes the window without going through exitClicked, which is why that name is missing from the
// list.
void MainWindowKeysTest::closingRunsQueryThenClose() {
    controlsOf(form_).exitAction->trigger();
    QCOMPARE(form_->calls, (QStringList{"prepareToClose", "saveOnClose"}));
    QVERIFY(!form_->isVisible());
}

QTEST_MAIN(MainWindowKeysTest)
#include "MainWindowKeysTest.moc"
