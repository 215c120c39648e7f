// The two help items open their documents from the current directory (the program's own, made
// current at start-up) with the desktop's handler, and a tone plays on undisturbed.
#include "FormFixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

// Stands in for the desktop: file URLs land in this list in the order they were requested, and no
// browser starts.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

class HelpMenuTest : public QObject {
    Q_OBJECT
  private slots:
    void helpItemsOpenTheirDocuments();
    void documentsLieBesideTheProgram();
};

void HelpMenuTest::helpItemsOpenTheirDocuments() {
    UrlCatcher catcher;
    // Qt calls the handler by its name through the meta-object, so open must stay a slot that
    // takes one QUrl.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    FakeServices fakes;
    TForm1 form(fakes.services());
    form.ButtonTone1750Click();
    QCoreApplication::processEvents();
    // Shows that the tone has begun before the menu is used; without it the same check at the end
    // would prove nothing.
    QVERIFY(form.engine.sweep_running);
    form.menuhelpen->trigger();
    form.menuhelpfr->trigger();
    QDesktopServices::unsetUrlHandler("file");
    const QList<QUrl> expected = {QUrl::fromLocalFile(QDir::current().absoluteFilePath("Pelmora_help.htm")),
                                  QUrl::fromLocalFile(QDir::current().absoluteFilePath("Pelmora_aide.htm"))};
    // Comparing whole lists checks the count, the order and the full paths at once.
    QCOMPARE(catcher.opened, expected);
    QVERIFY(form.engine.sweep_running);
    QVERIFY(fakes.messages.shown.isEmpty());
}

void HelpMenuTest::documentsLieBesideTheProgram() {
    for (const char* name : {"Pelmora_help.htm", "Pelmora_aide.htm"}) {
        // The macro must expand to a string literal, because it is joined with the slash at
        // compile time.
        QFile doc(QStringLiteral(PELMORA_APP_DIR "/") + name);
        QVERIFY2(doc.open(QIODevice::ReadOnly), name);
        const QByteArray html = doc.readAll();
        QVERIFY(html.contains("Pelmora.ini"));
        QVERIFY(html.contains("Ctrl"));
    }
}

QTEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"
