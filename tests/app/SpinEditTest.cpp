// The number box: what it reads, when it limits its text, when it reports a change, how it steps.
#include "app/SpinEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

// Treats the text as the box's only state: value() reads it afresh, and a text that is no integer
// counts as the minimum without being rewritten. The range is applied at two moments, when the
// focus leaves the box and when it steps; setText() and setValue() may both leave a number outside
// it. The tests with a _data slot run once for each of its rows, with a new box each time.
class SpinEditTest : public QObject {
    Q_OBJECT
  private slots:
    void readsTextAsInteger_data();
    void readsTextAsInteger();
    void limitsTextWhenFocusLeaves_data();
    void limitsTextWhenFocusLeaves();
    void reportsEachTextChange();
    void steps_data();
    void steps();
};

void SpinEditTest::readsTextAsInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Range 0..50: the minimum stands in for every text that is no integer, the range does not apply.
    QTest::newRow("number") << "17" << 17;
    // The reader returns 500 although the maximum is 50; callers can meet such a value as long as
    // the focus is still in the box.
    QTest::newRow("above range, not yet limited") << "500" << 500;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("leading blanks") << "  12" << 12;
    QTest::newRow("plus sign") << "+3" << 3;
    QTest::newRow("hexadecimal $") << "$1F" << 31;
    QTest::newRow("hexadecimal 0x") << "0x10" << 16;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    // Blanks are accepted before the number but not after it, so this text is no integer and gives
    // the minimum, 0.
    QTest::newRow("trailing blank") << "12 " << 0;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("decimal point") << "1.5" << 0;
    // One more than the largest int: the number neither wraps nor sticks at the limit but counts
    // as no integer. The next row, the lowest int, still fits and is read as it stands.
    QTest::newRow("beyond 32 bits") << "2147483648" << 0;
    QTest::newRow("lowest 32-bit") << "-2147483648" << std::numeric_limits<int>::min();
}

void SpinEditTest::readsTextAsInteger() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    SpinEdit spin;
    spin.setMinValue(0);
    spin.setMaxValue(50);
    spin.setText(text);
    QCOMPARE(spin.value(), expected);
}

void SpinEditTest::limitsTextWhenFocusLeaves_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterLeaving");
    // Range -50..50.
    QTest::newRow("above") << "500"
                           << "50";
    QTest::newRow("below") << "-80"
                           << "-50";
    QTest::newRow("inside") << "30"
                            << "30";
    // The text reads as 7, which is in range, so it is not even rewritten without its blank.
    QTest::newRow("inside with blanks stays as typed") << " 7"
                                                       << " 7";
    // The text reads as -50, the minimum, and so passes the range check; the letters stay. The
    // empty text below goes the same way.
    QTest::newRow("no number reads as the minimum, which is in range") << "abc"
                                                                       << "abc";
    QTest::newRow("empty") << ""
                           << "";
}

void SpinEditTest::limitsTextWhenFocusLeaves() {
    QFETCH(QString, typed);
    QFETCH(QString, afterLeaving);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Created without a parent; adding both boxes to the layout makes them children of the window,
    // which deletes them.
    auto* spin = new SpinEdit;
    spin->setMinValue(-50);
    spin->setMaxValue(50);
    auto* other = new QLineEdit;
    layout->addWidget(spin);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    // Typed key by key into the empty box, and compared before the focus moves, to show that
    // nothing is limited during typing.
    QTest::keyClicks(spin, typed);
    QCOMPARE(spin->text(), typed);
    // Another window taking the focus is not leaving the box.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // The event is delivered by hand with the reason Qt gives when another window is activated. A
    // typed 500 must survive it and become 50 only when the focus really moves to the other edit.
    QApplication::sendEvent(spin, &away);
    QCOMPARE(spin->text(), typed);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(spin->text(), afterLeaving);
}

void SpinEditTest::reportsEachTextChange() {
    SpinEdit spin;
    spin.setMinValue(0);
    spin.setMaxValue(2000);
    // Set before the spy exists, so the first count starts from a box that already shows 500.
    spin.setValue(500);
    QSignalSpy changes(&spin, &QLineEdit::textChanged);
    spin.setValue(500);
    spin.setText(QStringLiteral("500"));
    // Writing the text already shown is no change, through either setter.
    QCOMPARE(changes.count(), 0);
    spin.setValue(5000); // written as given; the range applies when the focus leaves
    QCOMPARE(spin.text(), QStringLiteral("5000"));
    spin.setText(QStringLiteral("x"));
    QCOMPARE(changes.count(), 2);
    spin.setText(QString());
    QTest::keyClicks(&spin, QStringLiteral("12"));
    // Three more since the last count: the clearing, then "1" and "12", as each key typed is
    // reported by itself.
    QCOMPARE(changes.count(), 5);
    QCOMPARE(changes.last().first().toString(), QStringLiteral("12"));
}

void SpinEditTest::steps_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up by 100") << "500" << 0 << 2000 << 100 << true << "600";
    QTest::newRow("down by 100") << "500" << 0 << 2000 << 100 << false << "400";
    QTest::newRow("up at the top") << "2000" << 0 << 2000 << 100 << true << "2000";
    // 5000 + 100 is 5100, limited to 2000: a step up can lower the number when it starts above the
    // range.
    QTest::newRow("up from above the range") << "5000" << 0 << 2000 << 100 << true << "2000";
    // 50 - 100 would be -50; the result is limited to 0 and the step is not refused.
    QTest::newRow("down near the bottom") << "50" << 0 << 2000 << 100 << false << "0";
    QTest::newRow("up from no number") << "abc" << 0 << 2000 << 100 << true << "100";
    QTest::newRow("down by 1 at the bottom") << "-50" << -50 << 50 << 1 << false << "-50";
    // Empty reads as the minimum, -50, and one step up from there gives -49.
    QTest::newRow("up by 1 from empty") << "" << -50 << 50 << 1 << true << "-49";
}

void SpinEditTest::steps() {
    QFETCH(QString, start);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, step);
    QFETCH(bool, up);
    QFETCH(QString, expected);
    SpinEdit spin;
    spin.setMinValue(minimum);
    spin.setMaxValue(maximum);
    spin.setIncrement(step);
    spin.resize(57, 26);

    spin.setText(start);
    QTest::keyClick(&spin, up ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(spin.text(), expected);

    // The key press has changed the text, so the start is restored before the button has to give
    // the same result.
    spin.setText(start);
    (up ? spin.upButton() : spin.downButton())->click();
    QCOMPARE(spin.text(), expected);
}

QTEST_MAIN(SpinEditTest)
#include "SpinEditTest.moc"
