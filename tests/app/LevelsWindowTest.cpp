// Output level, channel switches and correction as the window shows and takes them: the bars and
// their labels, and the correction box while it is being typed into, as the tone then started is heard.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"
#include "app/SpinEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <algorithm>

// Each test changes controls of a new window and reads the result back from the labels and from
// the session, so a change lost on the way between them shows up. Qt Test runs init() before each
// test function and each data row, and cleanup() after it, so no row inherits levels or switches
// from the one before. Only the correction test shows the window, because it depends on real
// keyboard focus.
class LevelsWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<WindowUnderTest>(); }
    void cleanup() { t_.reset(); }
    void barsMoveTogether_data();
    void barsMoveTogether();
    void channelOffShowsOff();
    void correctionFollowsTheBox();

  private:
    MainWindow& form() { return *t_->form; }
    std::unique_ptr<WindowUnderTest> t_;
};

// The position is what the test asks for and the label is what both sides must then say. The last
// row asks for 40 and expects the end of the range, 26.
void LevelsWindowTest::barsMoveTogether_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::newRow("left to 0") << false << 0 << "-0";
    QTest::newRow("right to 0") << true << 0 << "-0";
    QTest::newRow("left to 10") << false << 10 << "-10";
    QTest::newRow("right to 26") << true << 26 << "-26";
    QTest::newRow("right beyond the range") << true << 40 << "-26";
}

void LevelsWindowTest::barsMoveTogether() {
    QFETCH(bool, right);
    QFETCH(int, position);
    QFETCH(QString, label);
    (right ? controlsOf(form()).rightLevelSlider : controlsOf(form()).leftLevelSlider)->setValue(position);
    // Both bars are read although only one was moved: with the right bar set to 10, the left one
    // must stand at 10 too.
    for (QSlider* bar : {controlsOf(form()).leftLevelSlider, controlsOf(form()).rightLevelSlider})
        QCOMPARE(bar->value(), std::min(position, 26));
    QCOMPARE(form().session().leftLevel(), std::min(position, 26));
    QCOMPARE(controlsOf(form()).leftLevelLabel->text(), label);
    QCOMPARE(controlsOf(form()).rightLevelLabel->text(), label);
}

void LevelsWindowTest::channelOffShowsOff() {
    controlsOf(form()).leftChannelCheck->setChecked(false);
    QCOMPARE(controlsOf(form()).leftLevelLabel->text(), QStringLiteral("Off"));
    // Unlike a level, a switch acts on its own side only, so the right label keeps the default 6.
    QCOMPARE(controlsOf(form()).rightLevelLabel->text(), QStringLiteral("-6"));
    controlsOf(form()).leftChannelCheck->setChecked(true);
    // The level outlives the switch: ticking the box again brings back -6, not 0.
    QCOMPARE(controlsOf(form()).leftLevelLabel->text(), QStringLiteral("-6"));
}

void LevelsWindowTest::correctionFollowsTheBox() {
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    SpinEdit* box = controlsOf(form()).correctionEdit;
    QCOMPARE(form().session().correction(), 0);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());
    QCOMPARE(form().session().correction(), -50); // an empty box reads as its minimum

    QTest::keyClicks(box, QStringLiteral("500"));
    QCOMPARE(form().session().correction(), 500); // used as it reads while the box has the focus

    // Leaving the box is what brings the number into range: the typed 500 becomes 50 in the text
    // and in the session together.
    controlsOf(form()).freeToneEdit->setFocus();
    QTRY_VERIFY(controlsOf(form()).freeToneEdit->hasFocus());
    QCOMPARE(box->text(), QStringLiteral("50"));
    QCOMPARE(form().session().correction(), 50);
    form().playFreeTone();
    // The correction counts tenths of a percent, so 50 turns 1000 Hz into 1050 Hz.
    QVERIFY(play(*t_->fakes, 50) == toneAlone(1000.0, 2205, 50)); // heard 5 % high
}

QTEST_MAIN(LevelsWindowTest)
#include "LevelsWindowTest.moc"
