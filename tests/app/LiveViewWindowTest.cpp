// View > Live view in the window: the menu item and its shortcut, and the view of a tone the session really
// plays on the scripted stream: its peaks as the view computes them and as its text says them, newly rendered
// sound analysed once, nothing analysed while the view is hidden, the picture grey once the tone has stopped.
#include "SettingsFiles.h"
#include "ToneDriving.h"
#include "app/LiveViewWindow.h"

#include <QImage>
#include <QLabel>
#include <QPointF>
#include <QTemporaryDir>

namespace {

LiveViewWindow* liveViewOf(const MainWindow& form) {
    return form.findChild<LiveViewWindow*>(QStringLiteral("liveViewWindow"));
}

QLabel* peaksLabelOf(const LiveViewWindow& view) { return view.findChild<QLabel*>(QStringLiteral("liveViewPeaks")); }

// Pixels of the picture drawn in the colour of a current trace (blue), not the grey of an ended one.
int bluePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 40) ++count;
        }
    return count;
}

// Grabs the view into `dir` (kept for a look when PELMORA_KEEP_TEST_FILES is set) and reads it back.
QImage grabInto(LiveViewWindow& view, const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    if (!view.grab().save(path)) return {};
    return QImage(path);
}

} // namespace

class LiveViewWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void menuItemOpensOneView();
    void showsTheToneSent_data();
    void showsTheToneSent();
};

void LiveViewWindowTest::menuItemOpensOneView() {
    FakeServices fakes;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    QStringList titles;
    for (const QAction* menu : controlsOf(*form).mainMenu->actions()) titles << menu->text();
    QCOMPARE(titles, (QStringList{"&File", "DTMF Sequence", "Signalling", "Sound card", "View", "?"}));
    auto* viewMenu = form->findChild<QMenu*>(QStringLiteral("MenuView"));
    auto* item = form->findChild<QAction*>(QStringLiteral("MenuLiveView"));
    QVERIFY(viewMenu && item);
    QCOMPARE(viewMenu->actions().first(), item); // then the Language menu
    QCOMPARE(item->text(), QStringLiteral("Live view"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    QVERIFY(!liveViewOf(*form));

    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    LiveViewWindow* view = liveViewOf(*form);
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(view->isWindow());
    QCOMPARE(view->windowTitle(), QStringLiteral("Live view"));
    QVERIFY(!view->accessibleName().isEmpty());
    QVERIFY(view->minimumSize() != view->maximumSize()); // resizable
    QCOMPARE(peaksLabelOf(*view)->text(), QStringLiteral("Nothing playing"));
    QVERIFY(!peaksLabelOf(*view)->accessibleName().isEmpty());

    // Closed and chosen again: the same view comes back; chosen while open, no second one.
    view->close();
    item->trigger();
    QCOMPARE(liveViewOf(*form), view);
    QVERIFY(view->isVisible());
    item->trigger();
    QCOMPARE(form->findChildren<LiveViewWindow*>().size(), 1);
}

void LiveViewWindowTest::showsTheToneSent_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QList<QPointF>>("peaks"); // frequency (Hz), level (dBFS); the default level is 6 dB down
    QTest::newRow("free tone 1000") << "free" << 0 << QList<QPointF>{{1000.0, -6.0}};
    QTest::newRow("CTCSS 9 (88.5 Hz)") << "ctcss" << 9 << QList<QPointF>{{88.5, -6.0}};
    // The pair's two tones are mixed at half amplitude each.
    QTest::newRow("DTMF 1") << "dtmf" << 1 << QList<QPointF>{{697.0, -12.0}, {1209.0, -12.0}};
}

void LiveViewWindowTest::showsTheToneSent() {
    QFETCH(QString, kind);
    QFETCH(int, number);
    QFETCH(QList<QPointF>, peaks);
    FakeServices fakes;
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("PELMORA_KEEP_TEST_FILES")) {
        dir.setAutoRemove(false);
        qInfo("pictures in %s", qPrintable(dir.path()));
    }
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    form->session().setToneLength(0); // until stopped
    if (kind == "free") form->playFreeTone();
    else if (kind == "ctcss") form->playCtcss(number);
    else form->playDtmfKey(number);
    play(fakes, 300); // more than the view's quarter second
    QVERIFY(form->session().playing());
    QVERIFY(form->session().renderedSignal().blockCount() >= 1);

    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    LiveViewWindow* view = liveViewOf(*form);
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QLabel* label = peaksLabelOf(*view);
    QTRY_VERIFY(label->text().startsWith(QStringLiteral("Peaks: ")));

    const std::span<const SpectralPeak> found = view->analysis().peaks();
    QCOMPARE(found.size(), std::size_t(peaks.size()));
    for (qsizetype i = 0; i < peaks.size(); ++i) {
        const double tolerance = peaks[i].x() < 500.0 ? 0.1 : 0.2;
        QVERIFY2(std::abs(found[i].frequencyHz - peaks[i].x()) <= tolerance, qPrintable(label->text()));
        QVERIFY2(std::abs(found[i].levelDb - peaks[i].y()) <= 0.5, qPrintable(label->text()));
        QVERIFY2(label->text().contains(QString::number(peaks[i].x(), 'f', 1) + QStringLiteral(" Hz \u2212")),
                 qPrintable(label->text()));
    }
    const QImage playing = grabInto(*view, dir, kind + QStringLiteral("-playing"));
    QCOMPARE(playing.size(), view->size() * view->devicePixelRatio());
    QVERIFY(bluePixels(playing) > 500);

    // Sound rendered: the view analyses it, once.
    const int analysed = view->analysedBlocks();
    play(fakes, 10);
    QTRY_COMPARE(view->analysedBlocks(), analysed + 1);
    QTest::qWait(3 * LiveViewWindow::kRefreshMs);
    QCOMPARE(view->analysedBlocks(), analysed + 1);

    // Hidden, the view looks at nothing; shown again, at the last sound at once.
    view->hide();
    play(fakes, 10);
    QTest::qWait(3 * LiveViewWindow::kRefreshMs);
    QCOMPARE(view->analysedBlocks(), analysed + 1);
    view->show();
    QCOMPARE(view->analysedBlocks(), analysed + 2);

    // Stopped: the last quarter second stays, grey, and the text says so.
    form->toggle();
    play(fakes, 10);
    QVERIFY(!form->session().playing());
    QTRY_COMPARE(label->text(), QStringLiteral("Nothing playing"));
    const QImage ended = grabInto(*view, dir, kind + QStringLiteral("-ended"));
    QVERIFY(!ended.isNull());
    QCOMPARE(bluePixels(ended), 0);
    QCOMPARE(view->analysis().peaks().size(), std::size_t(peaks.size()));
}

QTEST_MAIN(LiveViewWindowTest)
#include "LiveViewWindowTest.moc"
