// The window in French, as a user with LANG=fr_FR.UTF-8 meets it (the test runs with that
// environment and loads the translations as the program does): the window, a message box and the
// Transmitter dialog in French, and every French text fitting its control at the fixed layout, measured
// with the controls' font metrics.
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowControls.h"
#include "app/DialogMessages.h"
#include "app/Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QRegularExpression>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QXmlStreamReader>

namespace {
// Checks the French interface by building the real window on fake services and comparing its
// captions, control widths and Transmitter dialog, a real message box and the help page with the
// French translations. Qt Test runs initTestCase first and skips the other tests if it fails, so
// they can count on the translations and the style being in place. Width measurements and caption
// comparisons share one helper that strips mnemonic marks, so they work on text as it is drawn:
// "&STOP" becomes "STOP", and a doubled "&&" leaves one "&".
QString shown(QString text) { return text.remove(QRegularExpression(QStringLiteral("&(?!&)"))); }

// The width a control needs for its text in its own font, and what it has.
struct Fit {
    QString what;
    int needed;
    int has;
};

// Walks all descendants, not just direct children, and measures the four kinds that carry a
// caption: labels, check boxes, push buttons and group boxes. Each kind adds its own allowance to
// the text width. A button with a 40 px text and a 16 px icon, for example, needs 40 + 4 + 16 + 4
// = 64 px.
QList<Fit> fits(const QWidget* content) {
    QList<Fit> found;
    for (const QWidget* w : content->findChildren<QWidget*>()) {
        // Taken from the control itself, so one with a larger or bolder font is measured in that
        // font.
        const QFontMetrics m = w->fontMetrics();
        const QString name = w->objectName();
        // Word-wrapped labels are left out because their text may take several lines, so its
        // one-line width says nothing about the fit.
        if (auto* label = qobject_cast<const QLabel*>(w); label && !label->wordWrap() && !label->text().isEmpty())
            found.append({name + " \"" + label->text() + "\"", m.horizontalAdvance(shown(label->text())),
                          label->contentsRect().width()});
        else if (auto* check = qobject_cast<const QCheckBox*>(w); check && !check->text().isEmpty())
            found.append({name + " \"" + check->text() + "\"",
                          m.horizontalAdvance(shown(check->text())) +
                              w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) + 2,
                          w->width()});
        else if (auto* button = qobject_cast<const QPushButton*>(w); button && !button->text().trimmed().isEmpty())
            found.append({name + " \"" + button->text() + "\"",
                          m.horizontalAdvance(shown(button->text())) + 4 +
                              (button->icon().isNull() ? 0 : button->iconSize().width() + 4),
                          w->width()});
        else if (auto* group = qobject_cast<const QGroupBox*>(w); group && !group->title().isEmpty())
            found.append({name + " \"" + group->title() + "\"", m.horizontalAdvance(shown(group->title())) + 16,
                          w->width()});
    }
    return found;
}
} // namespace

class FrenchWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void windowInFrench();
    void frenchTextsFit();
    void messageBoxInFrench();
    void transmitterDialogInFrench();
    void frenchHelpNamesTheFrenchControls();
};

void FrenchWindowTest::initTestCase() {
    // Fails at once outside the French environment, rather than letting each later text comparison
    // fail for that reason.
    QCOMPARE(QLocale::system().language(), QLocale::French); // LANG=fr_FR.UTF-8, as set by the test's environment
    // A fixed style keeps the check box indicator width used in fits() independent of the desktop
    // the test runs on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(installTranslations(*QCoreApplication::instance(), QLocale::system(), {QStringLiteral(PELMORA_APP_DIR)}));
}

void FrenchWindowTest::windowInFrench() {
    FakeServices fakes;
    // The fakes are declared before the window so that they are destroyed after it.
    MainWindow form(fakes.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const WindowControls& c = controlsOf(form);
    // Compared with the mnemonic mark in place, so a translation that moves the shortcut to
    // another letter fails too.
    QCOMPARE(c.fileMenu->title(), QStringLiteral("&Fichier"));
    QCOMPARE(c.exitButton->text(), QStringLiteral("&Quitter"));
    QCOMPARE(c.startButton->text(), QStringLiteral("&Marche"));
    QCOMPARE(c.playSequenceButton->text(), QStringLiteral("Séquence"));
    QCOMPARE(form.findChild<QLabel*>("LabelDuree")->text(), QStringLiteral("Durée (ms)"));
    QCOMPARE(c.leftChannelCheck->text(), QStringLiteral("G"));
    QCOMPARE(c.presetPanel->title(), QStringLiteral("Séquences DTMF mémorisées"));
    // The frequency keeps its decimal point, although French number formatting would write a
    // comma.
    QCOMPARE(c.ctcssButtons[9]->accessibleName(), QStringLiteral("CTCSS 88.5 Hz"));
    QCOMPARE(c.keypadButtons[1]->accessibleName(), QStringLiteral("Touche DTMF 1"));
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxSubTone")->title(), QStringLiteral("Sous-ton"));
    QCOMPARE(form.findChild<QComboBox*>("subToneCombo")->itemText(0), QStringLiteral("Aucun"));
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxCw")->title(), QStringLiteral("Identification CW"));
    // A spin box shows this text in place of the number when it stands at its minimum.
    QCOMPARE(form.findChild<QSpinBox*>("cwAutoSpin")->specialValueText(), QStringLiteral("Désactivée"));
    // The English help item names the English page, in English.
    QCOMPARE(c.englishHelpAction->text(), QStringLiteral("Help in english"));
    // With PELMORA_SCREENSHOT_DIR set the window's picture is saved there (docs/pelmora-fr.png is made so).
    if (const QByteArray dir = qgetenv("PELMORA_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/pelmora-fr.png")));
}

void FrenchWindowTest::frenchTextsFit() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Measured only after the window is exposed, when the controls have the sizes the user sees.
    QList<Fit> all = fits(controlsOf(form).clientContent);
    // Start while a tone plays.
    QPushButton* start = controlsOf(form).startButton;
    // No tone plays here, so the button does not carry this caption. It is translated directly and
    // measured in the button's own font.
    const QString stop = QCoreApplication::translate("MainWindow", "&STOP");
    // translate() returns the English source when it finds no translation, so this makes sure that
    // the French text is the one measured.
    QCOMPARE(stop, QStringLiteral("&ARRÊT"));
    all.append({QStringLiteral("btnStart \"%1\"").arg(stop), start->fontMetrics().horizontalAdvance(shown(stop)) + 4,
                start->width()});
    // Without a minimum count, the loop below would pass on an empty list.
    QVERIFY(all.size() > 100);
    for (const Fit& f : all)
        QVERIFY2(f.needed <= f.has, qPrintable(QStringLiteral("%1 needs %2 px, has %3").arg(f.what).arg(f.needed).arg(f.has)));
}

void FrenchWindowTest::messageBoxInFrench() {
    DialogMessages messages;
    QStringList buttons;
    QString text;
    // Queued before confirm() because that call returns only when the box is closed. The timer
    // fires in the box's own event loop, reads the texts and closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        for (QAbstractButton* b : box->buttons()) buttons << shown(b->text());
        // Closes the box so that confirm() can return. Its answer plays no part in this test.
        box->reject();
    });
    // The caller passes the English text and the box shows the French one, so the translation
    // happens on the way through DialogMessages.
    messages.confirm(QStringLiteral("A tone is running. Do you want to stop this tone ?"));
    QCOMPARE(text, QStringLiteral("Une tonalité joue. Voulez-vous l'arrêter ?"));
    // Button order depends on the platform's dialog layout, so the captions are compared in sorted
    // order.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Non"), QStringLiteral("Oui")})); // Qt's own texts
}

void FrenchWindowTest::transmitterDialogInFrench() {
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.show();
    form.openTransmitterDialog();
    auto* dialog = form.findChild<QDialog*>("transmitterDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Émetteur"));
    auto* kind = dialog->findChild<QComboBox*>("pttMethodCombo");
    QCOMPARE(kind->itemText(0), QStringLiteral("Aucune (VOX ou à la main)"));
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QCOMPARE(shown(box->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Annuler"));
    // The address hint belongs to the chosen method, so the method is selected before the hint is
    // read.
    kind->setCurrentIndex(1); // rigctld
    QCOMPARE(dialog->findChild<QLineEdit*>("pttAddressEdit")->placeholderText(), QStringLiteral("p. ex. localhost"));
    dialog->reject();
}

// Every control the French help names in bold is named as the French window shows it: no English caption
// that the translation changes is left in it.
void FrenchWindowTest::frenchHelpNamesTheFrenchControls() {
    // The translation source is read because it holds each English caption next to its French one.
    QFile ts(QStringLiteral(PELMORA_SOURCE_DIR "/translations/pelmora_fr.ts"));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QMap<QString, QString> french; // English caption -> French, both as shown (no mnemonic marks)
    QXmlStreamReader xml(&ts);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        // Kept until the translation element that follows it, which completes the pair.
        if (xml.name() == QLatin1String("source")) source = shown(xml.readElementText()).trimmed();
        if (xml.name() == QLatin1String("translation")) {
            const QString translation = shown(xml.readElementText()).trimmed();
            // Captions that are the same in both languages stay out of the map, since the French
            // help may rightly use them.
            if (translation != source) french.insert(source, translation);
        }
    }
    // The loop above also ends on an XML error, so the count shows that the file was really read.
    QVERIFY(french.size() > 100);
    QFile help(QStringLiteral(PELMORA_APP_DIR "/Pelmora_aide.htm"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(help.readAll());
    const QRegularExpression bold(QStringLiteral("<b>([^<]*)</b>"));
    int named = 0;
    for (const QRegularExpressionMatch& m : bold.globalMatch(html)) {
        // A menu path in bold is split at its arrows, written as a character or as an entity, and
        // each step is checked by itself.
        for (const QString& part : m.captured(1).split(QRegularExpression(QStringLiteral(" (›|&gt;) ")))) {
            ++named;
            // Only a whole part that equals an English caption fails: with STOP mapped to ARRÊT, a
            // bold "STOP" is reported, but a longer phrase containing it is not.
            QVERIFY2(!french.contains(part), qPrintable(QStringLiteral("the French help says \"%1\", the window \"%2\"")
                                                           .arg(part, french.value(part))));
        }
    }
    // Guards against a help page whose markup no longer matches the pattern, which would leave
    // nothing to check.
    QVERIFY(named > 30);
}

QTEST_MAIN(FrenchWindowTest)
#include "FrenchWindowTest.moc"
