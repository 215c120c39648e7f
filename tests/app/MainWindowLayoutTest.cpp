// The main window as built: places, sizes, texts, fonts, the generated grid and scale, the client
// area, the tab order, the pictures and the names that screen readers announce.
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowControls.h"
#include "app/MainWindow.h"
#include "app/Pictures.h"
#include "app/SpinEdit.h"

#include <memory>
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>

#include <algorithm>

namespace {
// Looks the name up at any depth below the window and gives null when nothing matches. The match
// is exact, so "buttonCTCSS2" and "ButtonCTCSS2" are two different names; ctcssGrid relies on
// that.
QWidget* control(MainWindow& form, const QString& name) {
    return form.findChild<QWidget*>(name);
}

// Tries each widget family in turn. Check boxes and push buttons both come in as QAbstractButton,
// and a mnemonic ampersand stays in the result ("&Start"). A widget of no listed family, such as a
// slider, gives an empty string, and its row in controls_data expects just that.
QString visibleText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

// The control that Tab moves to from `from`, as the focus chain gives it.
QWidget* nextTabStop(QWidget* from) {
    // The chain is a ring through the window's widgets, so the walk ends when it comes back to
    // `from`, which is never tested itself. TabFocus is one bit of the policy: StrongFocus
    // contains it, ClickFocus does not. The visibility test is what makes the answer depend on
    // which group box is showing.
    for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
    // A full circle without a hit: Tab would stay put. The caller's comparison then fails with the
    // starting control's own name.
    return from;
}
} // namespace

// Qt Test runs init, one slot and cleanup for each test, and again for each data row, so a test
// may change the window freely. A _data slot feeds the slot of the same name and runs before init,
// when form_ is still null, so it must hold plain values and leave the window alone.
class MainWindowLayoutTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void fonts_data();
    void fonts();
    void caption();
    void menu();
    void ctcssGrid();
    void numberedTables();
    void dbScale();
    void levelBarsHaveZeroAtTheTop();
    void clientArea();
    void tabOrder_data();
    void tabOrder();
    void accessibleNames();
    void ledPictures();

  private:
    // Fresh per test: the session holds what the previous window was left with.
    std::unique_ptr<FakeServices> fakes_;
    // Owned by hand: init creates it without a parent and cleanup deletes it.
    MainWindow* form_ = nullptr;
};

// The fakes come first because the window is built on their services. The window is really shown,
// since isVisible() is false for children of an unshown window and several tests, and nextTabStop,
// depend on it.
void MainWindowLayoutTest::init() {
    fakes_ = std::make_unique<FakeServices>();
    form_ = new MainWindow(fakes_->services());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
}

// Reverse order of init: the window goes while the services it was given still exist.
void MainWindowLayoutTest::cleanup() {
    delete form_;
    form_ = nullptr;
    fakes_.reset();
}

void MainWindowLayoutTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    // The control's name doubles as the row's tag, so a failure report says which control is out
    // of place. Names must therefore be unique in this table.
    auto row = [](const char* name, const char* parent, QRect bounds, const char* text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << bounds
                            << QString::fromUtf8(text);
    };
    // Bounds are x, y, width, height in the parent's coordinates, not the window's. Panel1 ends at
    // 8 + 252 = 260 and Panel2 starts at 266, which leaves a gap of 6.
    row("Panel1", "ClientContent", {12, 8, 632, 252}, "");
    row("Panel2", "ClientContent", {12, 266, 632, 41}, "");
    row("edtF1", "Panel1", {24, 16, 49, 24}, "1000");
    row("Label2", "Panel1", {72, 20, 20, 16}, " Hz");
    row("ButtonTone", "Panel1", {96, 14, 49, 25}, "TONE");
    row("Panel3", "Panel1", {8, 44, 153, 2}, "");
    row("PanelClavier", "Panel1", {8, 68, 153, 153}, "");
    row("EditDTMF", "Panel1", {10, 222, 153, 20}, "");
    row("GroupBoxVolume", "Panel1", {168, 8, 97, 225}, "");
    row("ButtonTone1750", "Panel1", {296, 32, 75, 25}, "1750 Hz");
    row("SpinEditDuree", "Panel1", {424, 32, 57, 26}, "500");
    row("Label5", "Panel1", {404, 58, 98, 14}, "Continuous tone if 0");
    row("SpinEditSpacing", "Panel1", {544, 32, 57, 26}, "0");
    // This box and the next cover nearly the same area, one pixel apart in y. They take turns on
    // screen, as the tab order rows show; geometry() can be compared whether a widget is visible
    // or hidden.
    row("GroupBoxCTCSS", "Panel1", {272, 71, 345, 169}, "CTCSS");
    row("GroupBoxDTMF", "Panel1", {272, 72, 345, 169}, "Preset DTMF sequences");
    row("tkbLeftLevel", "GroupBoxVolume", {8, 16, 33, 161}, "");
    row("tkbRightLevel", "GroupBoxVolume", {56, 16, 33, 161}, "");
    row("Label3", "GroupBoxVolume", {2, 176, 93, 25}, " dB ");
    // The designed "-20" is replaced by the first reading of the levels at creation.
    row("lblLeftLevel", "GroupBoxVolume", {15, 176, 18, 16}, "-6");
    row("lblRightLevel", "GroupBoxVolume", {64, 176, 18, 16}, "-6");
    row("chkLeft", "GroupBoxVolume", {8, 200, 25, 17}, "L");
    row("chkRight", "GroupBoxVolume", {56, 200, 27, 17}, "R");
    // Keypad keys are 32 apart both ways from (16, 16). "6" is in column 2, row 1, counted from 0:
    // x = 16 + 64 = 80, y = 16 + 32 = 48.
    row("Button1", "PanelClavier", {16, 16, 25, 25}, "1");
    row("ButtonA", "PanelClavier", {112, 16, 25, 25}, "A");
    row("Button6", "PanelClavier", {80, 48, 25, 25}, "6");
    // The object name and the key's label differ here and in the next row: E carries the star and
    // F the hash.
    row("ButtonE", "PanelClavier", {16, 112, 25, 25}, "*");
    row("ButtonF", "PanelClavier", {80, 112, 25, 25}, "#");
    row("ButtonD", "PanelClavier", {112, 112, 25, 25}, "D");
    row("ButtonCTCSS1", "GroupBoxCTCSS", {8, 16, 33, 29}, "67.0");
    row("buttonCTCSS2", "GroupBoxCTCSS", {41, 16, 33, 29}, "69.3");
    row("ButtonCTCSS10", "GroupBoxCTCSS", {305, 16, 33, 29}, "91.5");
    row("ButtonCTCSS11", "GroupBoxCTCSS", {8, 45, 33, 29}, "94.8");
    row("ButtonCTCSS50", "GroupBoxCTCSS", {305, 132, 33, 29}, "254.1");
    row("BitBtnCloseDTMF", "GroupBoxDTMF", {320, 8, 25, 25}, " ");
    row("CheckBoxDTMF1", "GroupBoxDTMF", {8, 24, 20, 20}, "");
    row("CheckBoxDTMF2", "GroupBoxDTMF", {8, 48, 20, 20}, ""); // in line with its row
    // Presets fill two columns of five, 24 apart in y. Number 9 is the fourth of the second
    // column: y = 24 + 3 * 24 = 96.
    row("CheckBoxDTMF9", "GroupBoxDTMF", {176, 96, 20, 20}, "");
    row("EditDTMF2", "GroupBoxDTMF", {32, 48, 97, 24}, "");
    row("EditDTMF10", "GroupBoxDTMF", {200, 120, 97, 24}, "");
    row("Panel4", "GroupBoxDTMF", {152, 24, 4, 118}, "");
    row("Label6", "GroupBoxDTMF", {16, 144, 284, 16}, "Select a sequence and click button  [Sequence ]");
    row("SpinEditCorrection", "Panel2", {16, 8, 49, 26}, "0");
    row("LabelCorrection", "Panel2", {72, 12, 109, 16}, "Corrective Factor");
    row("btnStart", "Panel2", {192, 8, 65, 25}, "&Start");
    // Both LED labels have the same rectangle, so showing one and hiding the other looks like a
    // lamp changing state. ledPictures checks which one is visible at the start.
    row("ImageLedOFF", "Panel2", {272, 12, 17, 17}, "");
    row("ImageLEDON", "Panel2", {272, 12, 17, 17}, "");
    row("BitBtnStartSequence", "Panel2", {304, 8, 105, 25}, "Sequence");
    row("BitBtnStopSequence", "Panel2", {305, 8, 105, 25}, "Sequence");
    // The negative y puts the top 16 pixels above the panel's edge, where a child is clipped by
    // its parent.
    row("MemoFile", "Panel2", {520, -16, 33, 49}, "");
    row("btnExit", "Panel2", {552, 8, 65, 25}, "E&xit");
}

void MainWindowLayoutTest::controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QWidget* w = control(*form_, name);
    // Stops this row with the missing name before the pointer is used.
    QVERIFY2(w, qPrintable(name));
    // Checked before the geometry, because the bounds mean nothing under another parent.
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), bounds);
    QCOMPARE(visibleText(w), text);
}

// A few controls stand for each kind of font. Here the tag describes the case and the control's
// name has its own column, unlike in controls_data.
void MainWindowLayoutTest::fonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("window font") << "edtF1"
                                 << "Liberation Sans" << 13 << true << false;
    QTest::newRow("TONE") << "ButtonTone"
                          << "Liberation Sans" << 11 << true << false;
    QTest::newRow("Start") << "btnStart"
                           << "Liberation Sans" << 11 << true << false;
    QTest::newRow("note") << "Label5"
                          << "Liberation Sans" << 11 << false << true;
    QTest::newRow("dB") << "Label3"
                        << "Liberation Sans" << 11 << false << false;
    QTest::newRow("CTCSS buttons") << "ButtonCTCSS20"
                                   << "Liberation Sans Narrow" << 13 << true << false;
    QTest::newRow("preset hint") << "Label6"
                                 << "Liberation Sans" << 13 << false << true;
}

void MainWindowLayoutTest::fonts() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    // font() is the resolved font, with whatever the widget inherits filled in. A control that
    // sets no font of its own thus reports the one it takes from its parents.
    const QFont font = control(*form_, name)->font();
    QCOMPARE(font.family(), family);
    // pixelSize() is -1 for a font given in points, so this also demands that sizes are set in
    // pixels and do not vary with the screen's DPI.
    QCOMPARE(font.pixelSize(), pixels);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(QFontInfo(font).family(), family); // installed, not substituted
}

// The window flags must offer minimise but not maximise; the two are separate bits and are tested
// separately.
void MainWindowLayoutTest::caption() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Pelmora V1.1.2[DX]"));
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// Texts are compared character for character, mnemonic ampersands included, so rewording or
// translating an entry means changing this test too.
void MainWindowLayoutTest::menu() {
    QCOMPARE(controlsOf(form_).mainMenu->objectName(), QStringLiteral("MainMenu1"));
    QCOMPARE(controlsOf(form_).fileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(controlsOf(form_).exitAction->text(), QStringLiteral("E&xit"));
    QCOMPARE(controlsOf(form_).sequenceMenu->title(), QStringLiteral("DTMF Sequence"));
    QCOMPARE(controlsOf(form_).replaySequenceAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(controlsOf(form_).clearSequenceAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    QCOMPARE(controlsOf(form_).showPresetsAction->text(), QStringLiteral("Play a preset DTMFsequence"));
    QCOMPARE(controlsOf(form_).showPresetsAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(controlsOf(form_).helpMenu->title(), QStringLiteral("?"));
    QCOMPARE(controlsOf(form_).englishHelpAction->text(), QStringLiteral("Help in english"));
    QCOMPARE(controlsOf(form_).frenchHelpAction->text(), QStringLiteral("Aide en français"));
}

void MainWindowLayoutTest::ctcssGrid() {
    // Reading order: ten to a row, rows 29 apart, columns 33 apart, tab order the same.
    QVERIFY(!control(*form_, QStringLiteral("ButtonCTCSS2")));
    // The table is indexed by the button's number, from 1; entry 0 is empty, as numberedTables
    // checks.
    for (int n = 1; n <= 50; ++n) {
        QPushButton* b = controlsOf(form_).ctcssButtons[n];
        // Subtracting 1 makes the number zero-based before it is split into column and row. For n
        // = 27: column 26 % 10 = 6, row 26 / 10 = 2, so x = 8 + 198 = 206 and y = 16 + 58 = 74.
        QCOMPARE(b->geometry(), QRect(8 + 33 * ((n - 1) % 10), 16 + 29 * ((n - 1) / 10), 33, 29));
        // Stricter than nextTabStop: not even a hidden widget may stand between two neighbours.
        // Button 50 is left out because its successor lies outside the grid, and the table has no
        // button 51 to compare with.
        if (n < 50) QCOMPARE(b->nextInFocusChain(), controlsOf(form_).ctcssButtons[n + 1]);
    }
}

void MainWindowLayoutTest::numberedTables() {
    // Entry 0 must stay null in each table, so that an index equals the number in the control's
    // name.
    QVERIFY(!controlsOf(form_).ctcssButtons[0] && !controlsOf(form_).presetChecks[0] && !controlsOf(form_).presetEdits[0] &&
            !controlsOf(form_).keypadButtons[0]);
    // Ties the index to the object name. Number 2 is the exception, with its lower-case first
    // letter.
    for (int n = 1; n <= 50; ++n)
        QCOMPARE(controlsOf(form_).ctcssButtons[n]->objectName(),
                 n == 2 ? QStringLiteral("buttonCTCSS2") : QStringLiteral("ButtonCTCSS%1").arg(n));
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(controlsOf(form_).presetChecks[n]->objectName(), QStringLiteral("CheckBoxDTMF%1").arg(n));
        QCOMPARE(controlsOf(form_).presetEdits[n]->objectName(), QStringLiteral("EditDTMF%1").arg(n));
        QVERIFY(!controlsOf(form_).presetChecks[n]->isChecked());
        // With no text of their own, these boxes need a separate accessible name; accessibleNames
        // checks it.
        QVERIFY(controlsOf(form_).presetChecks[n]->text().isEmpty());
    }
    // Joining the labels in index order checks all sixteen at once. The index runs along the rows:
    // 4 is "A", 5 is "4", 14 is "0" and 16 is "D".
    QString keys;
    for (int k = 1; k <= 16; ++k)
        keys += controlsOf(form_).keypadButtons[k]->text();
    QCOMPARE(keys, QStringLiteral("123A456B789C*0#D"));
}

void MainWindowLayoutTest::dbScale() {
    QList<QLabel*> labels;
    // The scale's labels are recognised by having no object name, which leaves out Label3 and the
    // two level readings. Giving a scale label a name, or adding another nameless label to this
    // group, breaks the count below.
    for (QLabel* l : controlsOf(form_).levelGroup->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->objectName().isEmpty()) labels.append(l);
    // findChildren gives no order by position, so the labels are sorted from top to bottom to
    // match the lists below.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    const QStringList texts = {"0", "-5", "-10", "-15", "-20", "-25"};
    const QList<int> tops = {24, 49, 75, 101, 127, 152};
    // Red, amber and green that read at 4.5:1 on the pale yellow.
    const QList<QColor> colours = {QColor(176, 0, 0), QColor(176, 0, 0), QColor(122, 92, 0),
                                   QColor(0, 128, 0), QColor(0, 128, 0), QColor(0, 128, 0)};
    // Must come before the loop, which indexes six labels.
    QCOMPARE(labels.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(labels[i]->text(), texts[i]);
        QCOMPARE(labels[i]->pos(), QPoint(0, tops[i]));
        // As wide as the group box itself. Centred text therefore falls at about x = 48, in the
        // gap between the left bar, which ends at 41, and the right one, which starts at 56.
        QCOMPARE(labels[i]->width(), 97);
        QVERIFY(labels[i]->alignment() & Qt::AlignHCenter);
        QCOMPARE(labels[i]->palette().color(QPalette::WindowText), colours[i]);
        QVERIFY(labels[i]->isVisible());
    }
    // The slider counts dB below zero, so 6 here is the "-6" that controls_data expects in the
    // readings.
    QCOMPARE(controlsOf(form_).leftLevelSlider->value(), 6);
    QCOMPARE(controlsOf(form_).rightLevelSlider->value(), 6);
}

void MainWindowLayoutTest::levelBarsHaveZeroAtTheTop() {
    QSlider* bar = controlsOf(form_).leftLevelSlider;
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 26);
    QCOMPARE(bar->pageStep(), 3);
    QCOMPARE(bar->tickInterval(), 5);
    // Moves the bar to a value and asks the style where it would draw the handle. QSlider's own
    // initStyleOption is protected, so the option is filled by hand with what the style needs for
    // the position.
    auto handleTop = [bar](int value) {
        bar->setValue(value);
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        // For a vertical bar this comes to !invertedAppearance(). Qt puts the minimum of a
        // vertical slider at the bottom by default; with the appearance inverted, upsideDown is
        // false and the minimum is at the top.
        option.upsideDown = bar->invertedAppearance() != (bar->orientation() == Qt::Vertical);
        option.tickPosition = bar->tickPosition();
        return bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar).top();
    };
    const int top0 = handleTop(0);
    const int top26 = handleTop(26);
    QVERIFY2(top0 < top26, qPrintable(QStringLiteral("%1 vs %2").arg(top0).arg(top26)));
    // The order alone would also hold for two positions in the lower half. The handle at 0 must
    // lie in the top quarter: above 40 for a bar 161 high.
    QVERIFY(top0 < bar->height() / 4);
    // Up moves the thumb up, towards 0.
    bar->setValue(6);
    // One single step takes 6 to 5. On a vertical slider with default settings Up would add
    // instead.
    QTest::keyClick(bar, Qt::Key_Up);
    QCOMPARE(bar->value(), 5);
    // A page is 3, so 5 becomes 8: further down the bar, further below 0 dB.
    QTest::keyClick(bar, Qt::Key_PageDown);
    QCOMPARE(bar->value(), 8);
}

void MainWindowLayoutTest::clientArea() {
    // At its designed size the whole content is in view: no scroll bar, nothing cut at the bottom.
    QTRY_COMPARE(form_->centralWidget()->height(), MainWindow::kClientHeight);
    QCOMPARE(form_->centralWidget(), controlsOf(form_).clientArea);
    QCOMPARE(form_->width(), 668);
    // QRect::bottom() is y + height - 1, hence the + 1: 266 + 41 = 307, the height the content
    // needs.
    QCOMPARE(controlsOf(form_).playbackPanel->geometry().bottom() + 1, 307);
    QVERIFY(!controlsOf(form_).clientArea->verticalScrollBar()->isVisible());
    QVERIFY(!controlsOf(form_).clientArea->horizontalScrollBar()->isVisible());
    QVERIFY(controlsOf(form_).clientArea->viewport()->height() >= 307);
    // The same correction for the width: 12 + 632 = 644.
    QVERIFY(controlsOf(form_).clientArea->viewport()->width() >= controlsOf(form_).tonePanel->geometry().right() + 1);
    // A window made smaller than its content scrolls to the farthest control.
    form_->resize(668, form_->height() - MainWindow::kClientHeight + 200);
    // The resize took off kClientHeight and added 200, which keeps the height used by the menu bar
    // and leaves about 200 for the content. Resizing may take effect later, so the check is
    // retried.
    QTRY_VERIFY(controlsOf(form_).clientArea->verticalScrollBar()->isVisible());
    // The scroll range must be exactly the hidden part. With a viewport 200 high that is 307 - 200
    // = 107; less would leave the lowest controls out of reach.
    QCOMPARE(controlsOf(form_).clientArea->verticalScrollBar()->maximum() -
                 controlsOf(form_).clientArea->verticalScrollBar()->minimum(),
             307 - controlsOf(form_).clientArea->viewport()->height());
    // Enlarging the window moves and resizes nothing.
    form_->resize(900, 500);
    QTRY_VERIFY(!controlsOf(form_).clientArea->verticalScrollBar()->isVisible());
    // The places are the same as in controls_data: nothing is stretched or centred in the extra
    // space.
    QCOMPARE(controlsOf(form_).playbackPanel->geometry(), QRect(12, 266, 632, 41));
    QCOMPARE(controlsOf(form_).ctcssButtons[50]->geometry(), QRect(305, 132, 33, 29));
}

// Only the joints between groups are listed, with a few steps inside them; ctcssGrid covers the
// run through the CTCSS buttons. The first column says whether the presets or the CTCSS grid are
// on show.
void MainWindowLayoutTest::tabOrder_data() {
    QTest::addColumn<bool>("presetsShown");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("frequency to TONE") << false << "edtF1"
                                       << "ButtonTone";
    QTest::newRow("TONE to 1750") << false << "ButtonTone"
                                  << "ButtonTone1750";
    QTest::newRow("spacing to level") << false << "SpinEditSpacing"
                                      << "tkbLeftLevel";
    QTest::newRow("channel R to keypad") << false << "chkRight"
                                         << "Button1";
    // The focus goes along the keypad's rows, so the end of the first row leads to the start of
    // the second and not down the column.
    QTest::newRow("keypad row end") << false << "ButtonA"
                                    << "Button4";
    QTest::newRow("keypad to recorder") << false << "ButtonD"
                                        << "EditDTMF";
    QTest::newRow("recorder to CTCSS") << false << "EditDTMF"
                                       << "ButtonCTCSS1";
    QTest::newRow("CTCSS to bottom bar") << false << "ButtonCTCSS50"
                                         << "SpinEditCorrection";
    QTest::newRow("correction to Start") << false << "SpinEditCorrection"
                                         << "btnStart";
    QTest::newRow("Start to Sequence") << false << "btnStart"
                                       << "BitBtnStartSequence";
    // BitBtnStopSequence is not a stop in this state, although it shares its place with the start
    // button.
    QTest::newRow("Sequence to Exit") << false << "BitBtnStartSequence"
                                      << "btnExit";
    // The last control leads back to the first, since the focus chain is a ring.
    QTest::newRow("Exit wraps") << false << "btnExit"
                                << "edtF1";
    // From the same recorder field the focus now enters the presets, where the row "recorder to
    // CTCSS" goes to the grid.
    QTest::newRow("recorder to close presets") << true << "EditDTMF"
                                               << "BitBtnCloseDTMF";
    QTest::newRow("close to first preset") << true << "BitBtnCloseDTMF"
                                           << "CheckBoxDTMF1";
    QTest::newRow("check to its edit") << true << "CheckBoxDTMF5"
                                       << "EditDTMF5";
    QTest::newRow("edit to next check") << true << "EditDTMF5"
                                        << "CheckBoxDTMF6";
    QTest::newRow("last preset to bottom bar") << true << "EditDTMF10"
                                               << "SpinEditCorrection";
}

void MainWindowLayoutTest::tabOrder() {
    QFETCH(bool, presetsShown);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Sets the state explicitly in both cases, so that no row depends on what the window shows at
    // creation. It must come before nextTabStop, which skips hidden controls.
    if (presetsShown)
        form_->showPresets();
    else
        form_->hidePresets();
    QWidget* next = nextTabStop(control(*form_, from));
    QCOMPARE(next->objectName(), to);
}

void MainWindowLayoutTest::accessibleNames() {
    // Every control that takes the focus, and the pictures, have a name a screen reader can announce.
    QList<QWidget*> controls;
    for (QWidget* w : controlsOf(form_).clientContent->findChildren<QWidget*>())
        // (A combo box's popup list is a window of its own, named by the combo box.)
        if (w->focusPolicy() & Qt::TabFocus && w->window() == controlsOf(form_).clientContent->window()) controls.append(w);
    // The LED pictures are added by hand because the loop above collects only controls that Tab
    // can reach.
    controls << controlsOf(form_).ledOffImage << controlsOf(form_).ledOnImage;
    // Guards against a filter that matches too little and lets the loop below pass on a short
    // list. The CTCSS buttons, the keypad and the presets alone make 50 + 16 + 20 = 86; hidden
    // ones count too.
    QVERIFY(controls.size() > 90);
    for (QWidget* w : controls) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        // Trimmed, so a blank name does not count. The close button's text is a single space and
        // would otherwise get through.
        QVERIFY2(iface && !iface->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(w->objectName()));
    }
    // Exact names for controls whose own text is empty, blank or not enough. The levels use the
    // true minus sign U+2212, not the hyphen of the visible readings, and "Start" comes without
    // the ampersand of the button's text.
    const QList<std::pair<QWidget*, QString>> named = {
        {controlsOf(form_).presetChecks[1], "Preset 1"},
        {controlsOf(form_).presetEdits[10], "Preset 10 keys"},
        {controlsOf(form_).closePresetsButton, "Close presets"},
        {controlsOf(form_).ledOnImage, "Playing"},
        {controlsOf(form_).ledOffImage, "Silent"},
        {controlsOf(form_).leftLevelSlider, "Left level \u22126 dB"},
        {controlsOf(form_).rightLevelSlider, "Right level \u22126 dB"},
        {controlsOf(form_).toneLengthEdit, "Tone length (ms)"},
        {controlsOf(form_).spacingEdit, "Spacing (ms)"},
        {controlsOf(form_).correctionEdit, "Corrective Factor"},
        {controlsOf(form_).recorderEdit, "DTMF recorder"},
        {controlsOf(form_).freeToneEdit, "Free tone frequency (Hz)"},
        {controlsOf(form_).startButton, "Start"},
    };
    for (const auto& [widget, name] : named)
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), name);
}

void MainWindowLayoutTest::ledPictures() {
    const QImage off = ledPicture(false).toImage();
    const QImage on = ledPicture(true).toImage();
    QCOMPARE(off.size(), QSize(15, 15));
    QCOMPARE(on.size(), QSize(15, 15));
    for (const QImage* image : {&off, &on}) {
        // The four corners must be fully transparent, so that the panel shows around the round
        // lamp.
        for (QPoint corner : {QPoint(0, 0), QPoint(14, 0), QPoint(0, 14), QPoint(14, 14)})
            QCOMPARE(image->pixelColor(corner).alpha(), 0);
        QCOMPARE(image->pixelColor(7, 0), QColor(Qt::black)); // rim
    }
    // A point just below the centre (7, 7), inside the lamp: dark red when off, full red when on.
    QCOMPARE(off.pixelColor(7, 9), QColor(128, 0, 0));
    QCOMPARE(on.pixelColor(7, 9), QColor(255, 0, 0));
    // A new window is silent, so the unlit picture is the one on show. The hidden label must
    // already hold its picture, as the size check on it shows.
    QVERIFY(controlsOf(form_).ledOffImage->isVisible());
    QVERIFY(!controlsOf(form_).ledOnImage->isVisible());
    QCOMPARE(controlsOf(form_).ledOnImage->pixmap().size(), QSize(15, 15));
    QVERIFY(!appIcon().availableSizes().isEmpty());
    QVERIFY(!form_->windowIcon().isNull());
}

// Supplies main() with a QApplication, which widgets need, and runs the slots. The .moc include
// after it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowLayoutTest)
#include "MainWindowLayoutTest.moc"
