// The window for everyone, offscreen: the colours under a light and a dark palette (the contrast of every text computed
// from the controls' palettes), the names and roles screen readers get, the keyboard (one Tab stop per
// group of buttons, arrow keys inside, a Tab cycle of at most 35 stops, the panels' shortcuts, Esc on the
// live view), the About text and the language setting's round trip.
#include "SettingsFiles.h"
#include "app/AboutText.h"
#include "app/Colours.h"
#include "app/LiveViewWindow.h"
#include "app/Translations.h"
#include "settings/SettingsFile.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QStyleFactory>
#include <QTest>

#include <set>

namespace {

// The colour behind a control: the nearest one of it and its parents that fills its background.
QColor background(const QWidget* w) {
    // The walk starts at the control itself, so one that fills its own background is judged
    // against that and not against its parent's colour. A control that lets its parent show
    // through is passed over, up to the window, which ends the search whether or not it fills.
    for (; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow()) return w->palette().color(w->backgroundRole());
        // A scroll area's contents lie on its viewport, a widget of its own, so the viewport's
        // palette is asked. Without this step the walk would go on to the colour behind the whole
        // area.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w)) return area->viewport()->palette().color(QPalette::Window);
    }
    // A widget without a parent is a window and has returned above, so this line is reached when
    // the walk starts from a null pointer.
    return Qt::white;
}

// One text as the palettes give it, not as measured from pixels. `what` goes into the failure
// message, so that a bad pair of colours can be traced to its control.
struct TextColours {
    QString what;
    QColor text;
    QColor behind;
};

// Every text the client area shows, with its colour and what lies behind it.
QList<TextColours> shownTexts(const QWidget* content) {
    QList<TextColours> found;
    // The search goes down through all levels, so the line edits inside spin boxes count too.
    // isVisible() is true only once the window has been shown; before that the list comes back
    // empty.
    for (const QWidget* w : content->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
        // A widget's palette answers for its present state: a disabled control gives its greyed
        // colours. A test that wants the normal colours must enable the control first.
        const QPalette& p = w->palette();
        // Each kind of control draws its text with another palette role, hence the chain of casts.
        // A check box's text stands on what is behind the box, so the search begins at its parent;
        // a button and a line edit bring their own background. A line edit is listed even when
        // empty, while blank labels, buttons and titles are left out.
        if (auto* label = qobject_cast<const QLabel*>(w); label && !label->text().trimmed().isEmpty())
            found.append({name + " \"" + label->text() + "\"", p.color(QPalette::WindowText), background(w)});
        else if (auto* check = qobject_cast<const QCheckBox*>(w); check && !check->text().isEmpty())
            found.append({name, p.color(QPalette::WindowText), background(w->parentWidget())});
        else if (auto* button = qobject_cast<const QPushButton*>(w); button && !button->text().trimmed().isEmpty())
            found.append({name, p.color(QPalette::ButtonText), p.color(QPalette::Button)});
        else if (qobject_cast<const QLineEdit*>(w))
            found.append({name, p.color(QPalette::Text), p.color(QPalette::Base)});
        else if (auto* group = qobject_cast<const QGroupBox*>(w); group && !group->title().isEmpty())
            found.append({name + " title", p.color(QPalette::WindowText), background(w)});
    }
    return found;
}

QPalette darkPalette() {
    QPalette p;
    // setColor without a colour group sets the active, inactive and disabled colours alike, so
    // this palette by itself does not grey a disabled control's text.
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(238, 238, 236));
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    p.setColor(QPalette::Text, QColor(238, 238, 236));
    p.setColor(QPalette::Button, QColor(60, 60, 60));
    p.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    p.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    p.setColor(QPalette::ToolTipText, QColor(238, 238, 236));
    p.setColor(QPalette::Highlight, QColor(21, 83, 158));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    return p;
}

// Asks the accessibility interface, the same way a screen reader does, so a name derived from the
// control's text or value counts as well as one set by hand. The widget must exist, as the
// interface is used at once.
QString accessibleName(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

// Presses Tab from `start` until the focus comes back; the controls on the way.
QStringList tabCycle(QWidget* start, Qt::Key key = Qt::Key_Tab) {
    // The window must be active before this call, or no widget has the focus and there is nothing
    // to send the keys to.
    start->setFocus();
    QStringList stops;
    // The limit ends the walk if the focus gets caught in a loop that leaves `start` out. The list
    // then has 200 entries, far beyond the 35 the test allows, so the test fails instead of
    // hanging.
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QWidget* now = QApplication::focusWidget();
        // The name is added before the comparison, so a complete cycle ends with the name of
        // `start`, and the length of the list is the number of stops with `start` counted once.
        stops << now->objectName();
        if (now == start) break;
    }
    return stops;
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, cleanup and the _data slots,
// which supply the rows for the test of the same name. All of them share one QApplication, while
// each test builds its own fakes and window.
class WindowForEveryoneTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once, before the first test. The light palette used below is this style's standard one,
    // so fixing the style keeps the colours from depending on the desktop the tests run on.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    // Runs after each test and each data row, also after a failed one, so a dark palette cannot
    // leak into the next window.
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    void contrast_data();
    void contrast();
    void darkPaletteGivesDarkPanels();
    void darkWindowAsDrawn();
    void scaleNumbersFitBetweenTheBars();
    void namesRolesAndValues();
    void oneNamePerShownControl();
    void tabCycleIsShort_data();
    void tabCycleIsShort();
    void arrowKeysMoveInTheGrids();
    void shortcutsPutTheFocusIntoTheirPanel();
    void escapeClosesTheLiveView();
    void aboutNamesVersionLicenceAndLibraries();
    void transmitterDialogShowsWholeTextsAndFreshResults();
    void languageRoundTrip();
};

void WindowForEveryoneTest::contrast_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("panel");
    // Two palettes times six panels give twelve rows, from "light, ctcss" to "dark, cw". "ctcss"
    // has no branch in the test: it stands for the window as it opens.
    for (bool dark : {false, true})
        for (const char* panel : {"ctcss", "presets", "selcall", "dcs", "subtone", "cw"})
            QTest::addRow("%s, %s", dark ? "dark" : "light", panel) << dark << QString::fromLatin1(panel);
}

void WindowForEveryoneTest::contrast() {
    QFETCH(bool, dark);
    QFETCH(QString, panel);
    // Set before the window is built, so that its controls take their first colours from this
    // palette. The change while a window is open is tested in darkPaletteGivesDarkPanels.
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (panel == "presets") form.showPresets();
    if (panel == "selcall") form.findChild<QAction*>("MenuSelcall")->trigger();
    if (panel == "dcs") form.findChild<QAction*>("MenuDCS")->trigger();
    if (panel == "subtone") form.findChild<QAction*>("MenuSubTone")->trigger();
    if (panel == "cw") {
        fakes.session.setCwText(QStringLiteral("DE F4XYZ")); // Send enabled: a greyed button need not stand out
        form.findChild<QAction*>("MenuCw")->trigger();
    }
    form.leftLevelChanged();
    const QList<TextColours> texts = shownTexts(controlsOf(form).clientContent);
    // Keeps the loop below from passing because hardly any text was found, for instance if the
    // controls were not visible.
    QVERIFY(texts.size() > 30);
    for (const TextColours& t : texts) {
        const double ratio = colours::contrastRatio(t.text, t.behind);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                              .arg(t.what, t.text.name(), t.behind.name())
                                              .arg(ratio, 0, 'f', 2)));
    }
    // The TX indicator in the menu bar's corner, keyed and not.
    const QPalette menu = controlsOf(form).mainMenu->palette();
    // Not keyed, the muted text stands on the menu's own background and so depends on the palette.
    // Keyed, it is white on a colour that takes no palette, the same in both rows.
    QVERIFY(colours::contrastRatio(colours::mutedText(menu), menu.color(QPalette::Window)) >= 4.5);
    QVERIFY(colours::contrastRatio(Qt::white, colours::keyedBackground()) >= 4.5);
}

void WindowForEveryoneTest::darkPaletteGivesDarkPanels() {
    QApplication::setPalette(darkPalette());
    FakeServices fakes;
    MainWindow form(fakes.services());
    const QColor panel = controlsOf(form).keypadPanel->palette().color(QPalette::Window);
    // Lightness runs from 0 to 255 and is the mean of the largest and smallest colour component:
    // (53, 53, 53) has 53. The light panel colours compared below are far above the limit of 100,
    // the keypad's (166, 202, 240) having 203.
    QVERIFY2(panel.lightness() < 100, qPrintable(panel.name()));
    QVERIFY(controlsOf(form).levelGroup->palette().color(QPalette::Window).lightness() < 100);
    // Back to a light palette while the window is open: the panels follow.
    QApplication::setPalette(QApplication::style()->standardPalette());
    // The new palette reaches the panels through events, so this comparison is retried while the
    // event loop runs. The level group is then compared just once: both panels have to be
    // recoloured in the same go.
    QTRY_COMPARE(controlsOf(form).keypadPanel->palette().color(QPalette::Window), QColor(166, 202, 240));
    QCOMPARE(controlsOf(form).levelGroup->palette().color(QPalette::Window), QColor(255, 255, 220));
}

// The window as drawn under a dark palette: dark panels, light text. With PELMORA_SCREENSHOT_DIR set the picture
// is also saved there (docs/pelmora-dark.png is made so).
void WindowForEveryoneTest::darkWindowAsDrawn() {
    QApplication::setPalette(darkPalette());
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // grab() draws the window with its children into a picture whose origin is the window's
    // corner. That is why the points below are mapped to the window first; they serve as pixel
    // positions, which takes a device pixel ratio of 1.
    const QImage picture = form.grab().toImage();
    const QWidget* keypad = controlsOf(form).keypadPanel;
    const QPoint corner = keypad->mapTo(&form, QPoint(4, 4)); // between the keys
    QVERIFY2(QColor(picture.pixel(corner)).lightness() < 100, qPrintable(QColor(picture.pixel(corner)).name()));
    const QPoint window = controlsOf(form).tonePanel->mapTo(&form, QPoint(300, 10));
    QVERIFY(QColor(picture.pixel(window)).lightness() < 100);
    // An unset variable reads as empty and skips the saving. If it is set, the folder must already
    // exist, because a picture that cannot be written fails the test.
    if (const QByteArray dir = qgetenv("PELMORA_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(picture.save(QString::fromLocal8Bit(dir) + QStringLiteral("/pelmora-dark.png")));
}

void WindowForEveryoneTest::scaleNumbersFitBetweenTheBars() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    // right() is the last column the slider covers, so the gap begins one further. On the other
    // side left() is the first column taken, so a text may end exactly there.
    const int gapLeft = controlsOf(form).leftLevelSlider->geometry().right() + 1;
    const int gapRight = controlsOf(form).rightLevelSlider->geometry().left();
    int labels = 0;
    for (QLabel* l : controlsOf(form).levelGroup->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // The scale numbers are the labels without an object name; named labels in the group serve
        // other ends and are skipped.
        if (!l->objectName().isEmpty()) continue;
        ++labels;
        const int width = l->fontMetrics().horizontalAdvance(l->text());
        // What counts is the drawn text, not the label, which may be wider than the gap. The text
        // is taken as centred: a label at 40, 30 wide, with a text of 14 gives 48 to 62.
        const int left = l->x() + (l->width() - width) / 2;
        QVERIFY2(left >= gapLeft && left + width <= gapRight,
                 qPrintable(QStringLiteral("%1: %2..%3 outside %4..%5").arg(l->text()).arg(left).arg(left + width)
                                .arg(gapLeft).arg(gapRight)));
    }
    // Without the count the test would also pass if the loop had found no scale number at all.
    QCOMPARE(labels, 6);
}

void WindowForEveryoneTest::namesRolesAndValues() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const WindowControls& c = controlsOf(form);
    QCOMPARE(accessibleName(c.ctcssButtons[9]), QStringLiteral("CTCSS 88.5 Hz"));
    QCOMPARE(accessibleName(c.keypadButtons[1]), QStringLiteral("DTMF key 1"));
    // The keypad's indexes start at 1 and run four to a row, so 13 = 1 + 3 × 4 is the first key of
    // the fourth row.
    QCOMPARE(accessibleName(c.keypadButtons[13]), QStringLiteral("DTMF key *"));
    QCOMPARE(accessibleName(c.leftChannelCheck), QStringLiteral("Left channel"));
    QCOMPARE(accessibleName(c.rightChannelCheck), QStringLiteral("Right channel"));
    QCOMPARE(accessibleName(c.playSequenceButton), QStringLiteral("Play sequence"));
    QCOMPARE(accessibleName(c.stopSequenceButton), QStringLiteral("Stop sequence"));
    // The level bars: the value as shown.
    c.leftLevelSlider->setValue(12);
    QCOMPARE(accessibleName(c.leftLevelSlider), QStringLiteral("Left level \u221212 dB"));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(c.leftLevelSlider);
    QCOMPARE(bar->role(), QAccessible::Slider);
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), -12);
    // The reported range is the slider's turned round: 0 dB is the loudest and so the maximum, -26
    // the minimum.
    QCOMPARE(bar->valueInterface()->minimumValue().toInt(), -26);
    QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 0);
    // Spin boxes with their value and range.
    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(c.toneLengthEdit);
    QCOMPARE(spin->role(), QAccessible::SpinBox);
    QCOMPARE(spin->text(QAccessible::Name), QStringLiteral("Tone length (ms)"));
    QCOMPARE(spin->valueInterface()->currentValue().toInt(), 500);
    QCOMPARE(spin->valueInterface()->maximumValue().toInt(), 2000);
    QCOMPARE(QAccessible::queryAccessibleInterface(c.correctionEdit)->valueInterface()->minimumValue().toInt(), -50);
    // Presets: exclusive choices.
    form.showPresets();
    QAccessibleInterface* preset = QAccessible::queryAccessibleInterface(c.presetChecks[3]);
    QCOMPARE(preset->role(), QAccessible::RadioButton);
    QVERIFY(!preset->state().checked);
    c.presetChecks[3]->click();
    // The interface fetched before the click is asked again, so this also shows that it reports
    // the present state and not the one at the time of the query.
    QVERIFY(preset->state().checked);
    // The playing indicator: its name and a picture that differs in more than colour.
    QCOMPARE(accessibleName(c.ledOffImage), QStringLiteral("Silent"));
    QCOMPARE(accessibleName(c.ledOnImage), QStringLiteral("Playing"));
    const QImage on = c.ledOnImage->pixmap().toImage();
    const QImage off = c.ledOffImage->pixmap().toImage();
    auto brightest = [](const QImage& image) {
        int most = 0;
        // Looks at the 9 by 9 pixels from 3 to 11 in both directions and leaves out the rim. qGray
        // weighs red, green and blue 11 : 16 : 5, so pure green reaches just 127 and pure red 87:
        // the 200 asked for below takes a nearly white spot.
        for (int y = 3; y < 12; ++y)
            for (int x = 3; x < 12; ++x) most = std::max(most, qGray(image.pixel(x, y)));
        return most;
    };
    QVERIFY(brightest(on) >= 200); // a lit core that shows in grey as well
    QVERIFY(brightest(off) < 100);
}

void WindowForEveryoneTest::oneNamePerShownControl() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const char* action : {"MenuPresetDTMF", "MenuSelcall", "MenuDCS", "MenuSubTone", "MenuCw"}) {
        form.findChild<QAction*>(action)->trigger();
        // A fresh set for each panel: two panels may use the same name, as long as the controls
        // shown together can be told apart.
        std::set<QString> names;
        for (QWidget* w : controlsOf(form).clientContent->findChildren<QWidget*>()) {
            // Labels and other controls that Tab does not stop at are left out.
            if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            const QString name = accessibleName(w);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(names.insert(name).second, qPrintable(action + QStringLiteral(": two controls named ") + name));
        }
    }
}

void WindowForEveryoneTest::tabCycleIsShort_data() {
    QTest::addColumn<QString>("panel");
    // The row name is also the action to trigger. The empty one leaves the window as it opens.
    for (const char* panel : {"", "MenuPresetDTMF", "MenuSelcall", "MenuDCS", "MenuSubTone", "MenuCw"})
        QTest::newRow(panel) << panel;
}

void WindowForEveryoneTest::tabCycleIsShort() {
    QFETCH(QString, panel);
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    // Being exposed is not enough here: the focus, and with it the walk, needs the active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    fakes.session.setCwText(QStringLiteral("DE F4XYZ")); // something to send: the CW panel's Send takes a stop
    if (!panel.isEmpty()) form.findChild<QAction*>(panel)->trigger();
    const QStringList forward = tabCycle(controlsOf(form).freeToneEdit);
    QVERIFY2(forward.size() <= 35, qPrintable(forward.join(' ')));
    QCOMPARE(forward.last(), QStringLiteral("edtF1"));
    // The first key stands for the whole group. If the keypad's buttons were separate stops,
    // "Button4" would turn up in the list too.
    QCOMPARE(forward.count("Button1"), 1); // the keypad: one stop
    QCOMPARE(forward.count(QStringLiteral("Button4")), 0);
    // The shown panel's controls come where it shows: after the recorder, before the bottom bar.
    const qsizetype recorder = forward.indexOf("EditDTMF");
    const qsizetype correction = forward.indexOf("SpinEditCorrection");
    // indexOf gives -1 for a missing name. With the recorder at 0 or later, a missing correction
    // box fails the second half.
    QVERIFY(recorder >= 0 && correction > recorder);
    // The expected list runs on to the correction box, so an extra stop inside or after the panel
    // shows up as well as a missing one.
    if (panel == "MenuSelcall")
        QCOMPARE(forward.mid(recorder + 1, 6), (QStringList{"BitBtnCloseSelcall", "selcallStandardCombo", "selcallDigitsEdit",
                                                            "selcallSendButton", "selcallPreambleSpin", "SpinEditCorrection"}));
    if (panel == "MenuDCS") QVERIFY(forward.indexOf("dcsCodeCombo") > recorder && forward.indexOf("dcsCodeCombo") < correction);
    // Every control of the sub-tone and CW panels, one stop each, in the order they stand, between the two.
    if (panel == "MenuSubTone")
        QCOMPARE(forward.mid(recorder + 1, 5), (QStringList{"BitBtnCloseSubTone", "subToneCombo", "subToneLevelSpin",
                                                            "turnOffCheck", "SpinEditCorrection"}));
    if (panel == "MenuCw")
        QCOMPARE(forward.mid(recorder + 1, 7), (QStringList{"BitBtnCloseCw", "cwTextEdit", "cwWpmSpin", "cwPitchSpin",
                                                            "cwAutoSpin", "cwSendButton", "SpinEditCorrection"}));
    if (panel.isEmpty()) {
        QCOMPARE(forward.count("ButtonCTCSS1"), 1);
        QCOMPARE(forward.size(), 16);
    }
    // Shift+Tab walks the same stops backwards.
    const QStringList backward = tabCycle(controlsOf(form).freeToneEdit, Qt::Key_Backtab);
    QCOMPARE(backward.size(), forward.size());
}

void WindowForEveryoneTest::arrowKeysMoveInTheGrids() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const WindowControls& c = controlsOf(form);
    c.ctcssButtons[1]->setFocus();
    QTest::keyClick(c.ctcssButtons[1], Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), c.ctcssButtons[2]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The CTCSS grid has ten buttons to a row with indexes from 1, so down from 2 is 12. End then
    // goes to the last button of the whole grid, not of the row.
    QCOMPARE(QApplication::focusWidget(), c.ctcssButtons[12]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), c.ctcssButtons[50]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // the edge: stays
    QCOMPARE(QApplication::focusWidget(), c.ctcssButtons[50]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), c.ctcssButtons[49]);
    // Tab leaves the grid and Shift+Tab comes back where it left off.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), c.correctionEdit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), c.ctcssButtons[49]);
    // The keypad: four to a row.
    c.keypadButtons[1]->setFocus();
    QTest::keyClick(c.keypadButtons[1], Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), c.keypadButtons[5]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), c.keypadButtons[6]);
    QCOMPARE(form.session().playing(), false); // moving plays nothing
}

void WindowForEveryoneTest::shortcutsPutTheFocusIntoTheirPanel() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const WindowControls& c = controlsOf(form);
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(c.presetPanel->isVisible());
    // isAncestorOf is false for the panel itself, so the focus has to be on a control inside it.
    // The panels are opened one after another in the same window, so each shortcut must also take
    // the focus away from the panel before.
    QVERIFY(c.presetPanel->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(&form, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(form.findChild<QWidget*>("GroupBoxSelcall")->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(form.findChild<QWidget*>("GroupBoxDCS")->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(&form, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(form.findChild<QWidget*>("GroupBoxSubTone")->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(&form, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(form.findChild<QWidget*>("GroupBoxCw")->isAncestorOf(QApplication::focusWidget()));
}

void WindowForEveryoneTest::escapeClosesTheLiveView() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    form.openLiveView();
    auto* view = form.findChild<LiveViewWindow*>();
    QVERIFY(view && view->isVisible());
    // Sent straight to the live view, so the test does not depend on which of the two windows is
    // active.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!view->isVisible());
}

void WindowForEveryoneTest::aboutNamesVersionLicenceAndLibraries() {
    const QString text = aboutText();
    // The space after a library's name asks for something to follow it, as its version does. The
    // first entry is the program's version and has to be changed here with each new one.
    for (const char* part : {"1.1.2", "Licence", "Qt ", "RtAudio ", "Hamlib ", "FFTW "})
        QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));
    // qVersion() is the version of the Qt library running now, which can differ from the one the
    // program was built with.
    QVERIFY(text.contains(QString::fromLatin1(qVersion())));
    FakeServices fakes;
    MainWindow form(fakes.services());
    QVERIFY(form.findChild<QAction*>("menuabout"));
    QCOMPARE(form.findChild<QAction*>("menuabout")->text(), QStringLiteral("About Pelmora"));
}

// File > Transmitter…: a long method text shows whole, a test's result goes once the method changes, and the
// greyed hint reads as an example.
void WindowForEveryoneTest::transmitterDialogShowsWholeTextsAndFreshResults() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    // The call has to return while the dialog is open; a dialog that ran its own event loop here
    // would keep the test from going on.
    form.openTransmitterDialog();
    auto* dialog = form.findChild<QDialog*>("transmitterDialog");
    QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
    auto* kind = dialog->findChild<QComboBox*>("pttMethodCombo");
    auto* address = dialog->findChild<QLineEdit*>("pttAddressEdit");
    auto* methodText = dialog->findChild<QLabel*>("pttMethodText");
    auto* result = dialog->findChild<QLabel*>("pttTestResult");
    kind->setCurrentIndex(kind->findText("rigctld"));
    QCOMPARE(address->placeholderText(), QStringLiteral("e.g. localhost"));
    kind->setCurrentIndex(kind->findText("Serial RTS"));
    address->setText(QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
                                    "0123456789abcdef0123456789abcdef-if00-port0"));
    // Works out the layout now instead of at the next layout event, so the label gets its height
    // for the long text.
    dialog->layout()->activate();
    // heightForWidth is the height the wrapped text needs at the label's present width; anything
    // less would cut lines off.
    QTRY_VERIFY2(methodText->height() >= methodText->heightForWidth(methodText->width()),
                 qPrintable(QStringLiteral("%1 px for %2").arg(methodText->height()).arg(methodText->heightForWidth(methodText->width()))));
    QVERIFY(methodText->height() > 2 * methodText->fontMetrics().lineSpacing()); // more than two lines, whole
    // Set before the click, since the result is read right after it.
    fakes.keyingLine.testOk = false;
    dialog->findChild<QPushButton*>("pttTestButton")->click();
    QVERIFY(result->text().startsWith(QStringLiteral("Failed: ")));
    kind->setCurrentIndex(kind->findText("Serial DTR"));
    QCOMPARE(result->text(), QString());
    dialog->reject();
}

void WindowForEveryoneTest::languageRoundTrip() {
    // Both blocks use this folder, like two runs of the program one after the other: the second
    // window knows the choice only from the file the first one left.
    QTemporaryDir dir;
    {
        // Declared before the window and so destroyed after it, as the window uses these services
        // until its end.
        FakeServices fakes;
        auto form = openWindow(fakes, dir.path());
        QCOMPARE(form->language(), QString());
        form->findChild<QAction*>("MenuLanguageFrench")->trigger();
        QCOMPARE(form->language(), QStringLiteral("fr"));
        QCOMPARE(fakes.messages.shown.size(), 1); // it shows from the next start
        form->close();
    }
    const QByteArray saved = readBytes(settingsFilePath(dir.path()));
    // The leading line break and the fixed end pin down the position: LANGUAGE stands right after
    // the DCS line and before the sub-tone and CW lines.
    QVERIFY2(saved.endsWith(("\r\nDCS=023N\r\nLANGUAGE=fr\r\n" + kDefaultSubToneAndCwLines).toUtf8()), saved.constData());
    QCOMPARE(savedLanguage(dir.path()), QStringLiteral("fr"));
    QCOMPARE(windowLocale(QStringLiteral("fr")).language(), QLocale::French);
    {
        FakeServices fakes;
        auto form = openWindow(fakes, dir.path());
        QCOMPARE(form->language(), QStringLiteral("fr"));
        QVERIFY(form->findChild<QAction*>("MenuLanguageFrench")->isChecked());
        form->findChild<QAction*>("MenuLanguageSystem")->trigger();
        form->close();
    }
    // The system's language again: no line, as in the files older copies write and read.
    const QByteArray again = readBytes(settingsFilePath(dir.path()));
    // The DCS line is now followed directly by the sub-tone and CW lines, which leaves no room for
    // an empty LANGUAGE line between them.
    QVERIFY2(again.endsWith(("\r\nDCS=023N\r\n" + kDefaultSubToneAndCwLines).toUtf8()), again.constData());
    QCOMPARE(savedLanguage(dir.path()), QString());
}

// Supplies main() with a QApplication. The .moc included after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(WindowForEveryoneTest)
#include "WindowForEveryoneTest.moc"
