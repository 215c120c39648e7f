// The Sound card menu: the outputs listed afresh each time it opens, the choice checked, handed to the
// sound cards only between transmissions and kept in the settings file; a saved card that is missing
// at start-up.
#include "SettingsFiles.h"
#include "ToneDriving.h"

#include <QAction>
#include <QMenuBar>
#include <QTemporaryDir>

namespace {
const QList<SoundCard> kCards{{"Null Output", true}, {"Radio Interface", false}, {"USB Audio", false}};

QString iniText(const QTemporaryDir& dir) { return QString::fromUtf8(readBytes(dir.filePath("Pelmora.ini"))); }
} // namespace

class SoundCardMenuTest : public QObject {
    Q_OBJECT
  private slots:
    void listsTheOutputsEachTimeItOpens();
    void pickIsCheckedHandedOnAndSaved();
    void pickOnTheAirWaitsForTheEnd_data();
    void pickOnTheAirWaitsForTheEnd();
    void missingSavedCardPlaysTheDefaultAndStaysSaved();
    void missingSavedCardBackInTheList();
};

void SoundCardMenuTest::listsTheOutputsEachTimeItOpens() {
    FakeServices fakes;
    fakes.soundCards.present = {{"Null Output", true}, {"Mic & Line", false}};
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    QStringList titles;
    for (const QAction* menu : controlsOf(form).mainMenu->actions()) titles << menu->text();
    QCOMPARE(titles, (QStringList{"&File", "DTMF Sequence", "Signalling", "Sound card", "View", "?"}));
    QCOMPARE(controlsOf(form).soundCardMenu->menuAction(), controlsOf(form).mainMenu->actions().at(3));

    QCOMPARE(soundCardMenuEntries(*form), (QStringList{"[x] Default output", "-", "Null Output", "Mic && Line"}));
    fakes.soundCards.present = {{"USB Audio", true}, {"Null Output", false}}; // a card plugged in, made default
    QCOMPARE(soundCardMenuEntries(*form), (QStringList{"[x] Default output", "-", "USB Audio", "Null Output"}));
    fakes.soundCards.present.clear(); // no sound server
    QCOMPARE(soundCardMenuEntries(*form), QStringList{"[x] Default output"});
    QCOMPARE(fakes.soundCards.listings, 3);
    QCOMPARE(fakes.soundCards.used, QStringList()); // looking chooses nothing
    QCOMPARE(fakes.messages.shown, QStringList());
}

void SoundCardMenuTest::pickIsCheckedHandedOnAndSaved() {
    FakeServices fakes;
    fakes.soundCards.present = kCards;
    QTemporaryDir dir;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    QVERIFY(pickSoundCard(*form, "USB Audio"));
    QCOMPARE(fakes.soundCards.used, QStringList{"USB Audio"});
    QCOMPARE(soundCardMenuEntries(*form),
             (QStringList{"Default output", "-", "Null Output", "Radio Interface", "[x] USB Audio"}));
    QVERIFY(pickSoundCard(*form, "USB Audio")); // the same again hands nothing on
    QVERIFY(pickSoundCard(*form, "Default output"));
    QCOMPARE(soundCardMenuEntries(*form).first(), QStringLiteral("[x] Default output"));
    QVERIFY(pickSoundCard(*form, "Radio Interface"));
    QCOMPARE(fakes.soundCards.used, (QStringList{"USB Audio", "", "Radio Interface"}));
    QVERIFY(form->close());
    QVERIFY2(iniText(dir).endsWith("\r\nCORFAC=0\r\nDEVICE=Radio Interface\r\n" + kDefaultKeyingLines + kDefaultSignallingLines), qPrintable(iniText(dir)));
    QCOMPARE(fakes.messages.shown, QStringList());
}

void SoundCardMenuTest::pickOnTheAirWaitsForTheEnd_data() {
    QTest::addColumn<QString>("playing");
    QTest::newRow("a continuous tone") << "tone";
    QTest::newRow("a sequence, picked between its keys") << "sequence";
}

// A tone or a sequence goes out on one card from its start to its end: the choice is handed on when
// the transmission is over, as the engine reports it.
void SoundCardMenuTest::pickOnTheAirWaitsForTheEnd() {
    QFETCH(QString, playing);
    WindowUnderTest t;
    MainWindow& form = *t.form;
    FakeServices& fakes = *t.fakes;
    fakes.soundCards.present = kCards;
    bool handedOnEarly = false;
    auto playOn = [&](int ms) {
        for (int done = 0; done < ms; done += 10) {
            play(fakes, 10);
            if (form.session().onAir() && !fakes.soundCards.used.isEmpty()) handedOnEarly = true;
        }
    };
    if (playing == "tone") {
        controlsOf(form).toneLengthEdit->setValue(0);
        form.playBurst();
        playOn(10);
        QVERIFY(form.session().onAir());
        QVERIFY(pickSoundCard(form, "USB Audio"));
        playOn(10);
        QVERIFY(form.session().playing());
        QCOMPARE(soundCardMenuEntries(form).last(), QStringLiteral("[x] USB Audio")); // the choice shows at once
        form.toggle();
        QVERIFY(form.session().onAir()); // until the engine reports the stop
        QCOMPARE(fakes.soundCards.used, QStringList());
        playOn(10);
    } else {
        controlsOf(form).spacingEdit->setValue(100);
        controlsOf(form).recorderEdit->setText(QStringLiteral("1234"));
        form.playSequence();
        // Between the second key and the third.
        QVERIFY(playUntil(fakes, [&] {
            return controlsOf(form).recorderEdit->text() == QLatin1String("12") && !form.session().playing();
        }));
        QVERIFY(pickSoundCard(form, "USB Audio"));
        playOn(1500);
        QCOMPARE(controlsOf(form).recorderEdit->text(), QStringLiteral("1234")); // every key was heard
    }
    QVERIFY(!handedOnEarly);
    QVERIFY(!form.session().onAir());
    QCOMPARE(fakes.soundCards.used, QStringList{"USB Audio"});
}

void SoundCardMenuTest::missingSavedCardPlaysTheDefaultAndStaysSaved() {
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"), "FTONE=1500\r\nDEVICE=Gone & Co\r\n"));
    FakeServices fakes;
    fakes.soundCards.present = kCards;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    const QStringList told{
        "warning: The sound card \"Gone & Co\" was not found. The default output plays instead."};
    QCOMPARE(fakes.messages.shown, told);
    QCOMPARE(fakes.soundCards.current(), QString()); // the default output
    const QStringList shown{"Default output", "-", "Null Output", "Radio Interface", "USB Audio",
                            "[x] Gone && Co (not found)"};
    QCOMPARE(soundCardMenuEntries(*form), shown);
    QVERIFY(pickSoundCard(*form, "Gone && Co (not found)")); // picked again: still the default plays
    QCOMPARE(fakes.soundCards.current(), QString());
    QCOMPARE(soundCardMenuEntries(*form), shown);

    form->sessionEnding(); // saves, the program goes on
    QVERIFY2(iniText(dir).endsWith("\r\nDEVICE=Gone & Co\r\n" + kDefaultKeyingLines + kDefaultSignallingLines), qPrintable(iniText(dir)));
    QVERIFY(pickSoundCard(*form, "Radio Interface"));
    QCOMPARE(fakes.soundCards.current(), QStringLiteral("Radio Interface"));
    QCOMPARE(soundCardMenuEntries(*form),
             (QStringList{"Default output", "-", "Null Output", "[x] Radio Interface", "USB Audio"}));
    QVERIFY(form->close());
    QVERIFY2(iniText(dir).endsWith("\r\nDEVICE=Radio Interface\r\n" + kDefaultKeyingLines + kDefaultSignallingLines), qPrintable(iniText(dir)));
    QCOMPARE(fakes.messages.shown, told); // once, whatever the menu showed since
}

// The card plugged in again while the program runs: the next time the menu opens, the tones go to it.
void SoundCardMenuTest::missingSavedCardBackInTheList() {
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"), "DEVICE=USB Audio\r\n"));
    FakeServices fakes;
    fakes.soundCards.present = {kCards[0], kCards[1]};
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    QCOMPARE(fakes.messages.shown.size(), 1);
    QCOMPARE(fakes.soundCards.current(), QString());
    fakes.soundCards.present = kCards;
    QCOMPARE(soundCardMenuEntries(*form),
             (QStringList{"Default output", "-", "Null Output", "Radio Interface", "[x] USB Audio"}));
    QCOMPARE(fakes.soundCards.current(), QStringLiteral("USB Audio"));
    QCOMPARE(fakes.messages.shown.size(), 1);
}

QTEST_MAIN(SoundCardMenuTest)
#include "SoundCardMenuTest.moc"
