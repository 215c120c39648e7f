// Where a window whose saved bounds lie off every screen ends up: the rule as a table, and a window
// that reads such bounds from its settings file.
#include "app/WindowBounds.h"
#include "tests/support/WindowFixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Checks the rule twice: as a plain function on made-up screens, where each result can be worked
// out by hand, and through a real window on whatever screen the platform offers, where the saved
// bounds come from a file and only size, place and containment can be stated.
class WindowBoundsTest : public QObject {
    Q_OBJECT
  private slots:
    void keepFrameOnScreen_data();
    void keepFrameOnScreen();
    void windowWithBoundsOffScreenComesBack_data();
    void windowWithBoundsOffScreenComesBack();
};

using Screens = QList<QRect>;

// A frame moved back touches the edge it was beyond: the largest left is 1920 - 668 = 1252 and the
// largest top 1080 - 360 = 720. A coordinate that already fits is kept.
void WindowBoundsTest::keepFrameOnScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRect>("expected");
    const QRect hd(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024); // right of the first
    const Screens one{hd};
    QTest::newRow("on screen") << QRect(197, 122, 668, 360) << one << QRect(197, 122, 668, 360);
    // Only part of it on the screen: brought wholly onto it.
    QTest::newRow("title bar just reachable")
        << QRect(1880, 1040, 668, 360) << one << QRect(1252, 720, 668, 360);
    QTest::newRow("off to the right") << QRect(2500, 122, 668, 360) << one << QRect(1252, 122, 668, 360);
    // 20 pixels still show here, since 1920 - 1900 = 20, yet the frame is moved just like one
    // wholly outside.
    QTest::newRow("too little shows on the right")
        << QRect(1900, 122, 668, 360) << one << QRect(1252, 122, 668, 360);
    QTest::newRow("off to the left") << QRect(-900, 122, 668, 360) << one << QRect(0, 122, 668, 360);
    QTest::newRow("title bar above the top") << QRect(197, -20, 668, 360) << one << QRect(197, 0, 668, 360);
    QTest::newRow("off the bottom") << QRect(197, 1500, 668, 360) << one << QRect(197, 720, 668, 360);
    // Moving alone cannot help, so the size is cut to the screen's as well.
    QTest::newRow("bigger than the screen and off it")
        << QRect(3000, 3000, 2500, 1400) << one << QRect(0, 0, 1920, 1080);
    QTest::newRow("on the second screen")
        << QRect(2500, 500, 668, 360) << Screens{hd, second} << QRect(2500, 500, 668, 360);
    // The same frame as in the row above, now without its screen: only the left edge changes, as
    // 500 fits the remaining height.
    QTest::newRow("second screen unplugged")
        << QRect(2500, 500, 668, 360) << one << QRect(1252, 500, 668, 360);
    // The second screen ends at 1024, above the frame's top of 1050, and the first ends at 1920,
    // left of it. It touches neither, so it goes to the fallback, the first screen.
    QTest::newRow("below the shorter second screen")
        << QRect(2500, 1050, 668, 360) << Screens{hd, second} << QRect(1252, 720, 668, 360);
}

void WindowBoundsTest::keepFrameOnScreen() {
    QFETCH(QRect, frame);
    QFETCH(Screens, screens);
    QFETCH(QRect, expected);
    // The first screen is the fallback, so a row needs at least one screen.
    QCOMPARE(frameOnScreen(frame, screens, screens.front()), expected);
}

// The file gives the height before the width, while QSize takes the width first. A null point is
// also (0, 0), so a row cannot ask for exactly that place.
void WindowBoundsTest::windowWithBoundsOffScreenComesBack_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("size");   // invalid: the screen's
    QTest::addColumn<QPoint>("place"); // null: anywhere on the screen
    QTest::newRow("monitor gone") << QByteArray("POSL=5000\nPOST=4000\nPOSH=400\nPOSW=700\n")
                                  << QSize(700, 400) << QPoint();
    QTest::newRow("bigger than the screen")
        << QByteArray("POSL=5000\nPOST=10\nPOSH=5000\nPOSW=6000\n") << QSize() << QPoint();
    // Needs a screen of at least 740 x 430 to stay where it is.
    QTest::newRow("on the screen, frame included")
        << QByteArray("POSL=40\nPOST=30\nPOSH=400\nPOSW=700\n") << QSize(700, 400) << QPoint(40, 30);
}

// The offscreen platform has one screen; its window frames have margins, as real ones do.
void WindowBoundsTest::windowWithBoundsOffScreenComesBack() {
    QFETCH(QByteArray, file);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    QTemporaryDir dir;
    QFile ini(dir.filePath("Pelmora.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write(file) == file.size());
    // Closed so that the bytes are in the file before the window reads it.
    ini.close();

    FakeServices fakes;
    MainWindow form(fakes.services());
    form.settingsDir = dir.path();
    form.settingsFileExisted = true;
    form.show();
    // The bounds are applied after the window is shown, so the geometry is read only once it is
    // active and `settingsApplied` is set.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.settingsApplied);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The saved size and place are those of the frame, so the frame's geometry is compared, not
    // the smaller inner one.
    const QRect frame = form.frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())));
    QCOMPARE(frame.size(), size.isValid() ? size : screen.size());
    if (!place.isNull()) QCOMPARE(frame.topLeft(), place);
}

QTEST_MAIN(WindowBoundsTest)
#include "WindowBoundsTest.moc"
