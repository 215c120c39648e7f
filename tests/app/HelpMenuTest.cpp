// The two help items open their documents from the first help folder that has them (beside the program,
// then an installed copy's data folder) with the desktop's handler, and a tone plays on undisturbed. The frequencies
// the documents offer for the free-tone box can really be entered the way they say.
#include "tests/support/SessionDriving.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
const char* const kDocuments[] = {"Pelmora_help.htm", "Pelmora_aide.htm"};

QString readDocument(const char* name) {
    QFile doc(QStringLiteral(PELMORA_APP_DIR "/") + name);
    return doc.open(QIODevice::ReadOnly) ? QString::fromUtf8(doc.readAll()) : QString();
}

// The texts of every <code class="..."> element of the given class.
QStringList examples(const QString& html, const QString& cssClass) {
    const QRegularExpression code(QStringLiteral("<code class=\"%1\">([^<]*)</code>").arg(cssClass));
    QStringList found;
    for (const QRegularExpressionMatch& m : code.globalMatch(html))
        found << m.captured(1);
    return found;
}
} // namespace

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
    void frequencyExamplesCanBeEnteredAsTheDocumentsSay();
};

void HelpMenuTest::helpItemsOpenTheirDocuments() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.playBurst();
    play(fakes, 20);
    QVERIFY(form.session().playing());
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The first folder lacks them: they open from the second, which has them.
    form.helpDirs = {empty.path(), QStringLiteral(PELMORA_APP_DIR)};
    controlsOf(form).englishHelpAction->trigger();
    controlsOf(form).frenchHelpAction->trigger();
    QVERIFY(fakes.messages.shown.isEmpty());
    // No folder has them: a message says so with the path of the first folder's.
    form.helpDirs = {empty.path()};
    controlsOf(form).englishHelpAction->trigger();
    QDesktopServices::unsetUrlHandler("file");
    const QList<QUrl> expected = {QUrl::fromLocalFile(QStringLiteral(PELMORA_APP_DIR "/Pelmora_help.htm")),
                                  QUrl::fromLocalFile(QStringLiteral(PELMORA_APP_DIR "/Pelmora_aide.htm"))};
    QCOMPARE(catcher.opened, expected);
    QVERIFY(form.session().playing());
    QVERIFY(soundingFrames(play(fakes, 20)) > 800); // of 882: only the sine's zero crossings are silent
    QCOMPARE(fakes.messages.shown.size(), 1);
    QVERIFY2(fakes.messages.shown.front().contains(QDir(empty.path()).absoluteFilePath("Pelmora_help.htm")),
             qPrintable(fakes.messages.shown.front()));
}

void HelpMenuTest::documentsLieBesideTheProgram() {
    for (const char* name : {"Pelmora_help.htm", "Pelmora_aide.htm"}) {
        QFile doc(QStringLiteral(PELMORA_APP_DIR "/") + name);
        QVERIFY2(doc.open(QIODevice::ReadOnly), name);
        const QByteArray html = doc.readAll();
        QVERIFY(html.contains("Pelmora.ini"));
        QVERIFY(html.contains("Ctrl"));
    }
}

// Each page marks the frequencies it offers to type into the free-tone box with class "typed-frequency",
// and those it offers to paste with class "pasted-frequency". Typed key by key into the emptied box, a
// typed example must stay as it is; a pasted example must arrive whole when pasted, and the page says
// it cannot be typed that way, so typing it key by key must not give it.
void HelpMenuTest::frequencyExamplesCanBeEnteredAsTheDocumentsSay() {
    QTemporaryDir settings;
    QVERIFY(settings.isValid());
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.settingsDir = settings.path();
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QLineEdit* box = controlsOf(form).freeToneEdit;
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    for (const char* name : kDocuments) {
        const QString html = readDocument(name);
        QVERIFY2(!html.isEmpty(), name);
        const QStringList typed = examples(html, QStringLiteral("typed-frequency"));
        QVERIFY2(!typed.isEmpty(), name);
        for (const QString& example : typed) {
            box->clear();
            QTest::keyClicks(box, example);
            QVERIFY2(box->text() == example,
                     qPrintable(QStringLiteral("%1: typed \"%2\", the box holds \"%3\"")
                                    .arg(QLatin1String(name), example, box->text())));
        }
        for (const QString& example : examples(html, QStringLiteral("pasted-frequency"))) {
            QApplication::clipboard()->setText(example);
            box->selectAll();
            box->paste();
            QVERIFY2(box->text() == example,
                     qPrintable(QStringLiteral("%1: pasted \"%2\", the box holds \"%3\"")
                                    .arg(QLatin1String(name), example, box->text())));
            box->clear();
            QTest::keyClicks(box, example);
            QVERIFY2(box->text() != example,
                     qPrintable(QStringLiteral("%1: \"%2\" can be typed").arg(QLatin1String(name), example)));
        }
    }
    QVERIFY(fakes.messages.shown.isEmpty());
}

QTEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"
