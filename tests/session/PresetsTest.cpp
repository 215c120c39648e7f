// The presets: key characters only in every preset, and one preset selected at most.
#include "tests/support/SessionDriving.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class PresetsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<SessionUnderTest>(); }
    void cleanup() { t_.reset(); }
    void presetsKeepOnlyKeyCharacters_data();
    void presetsKeepOnlyKeyCharacters();
    void oneSelectedPresetAtMost();

  private:
    ToneSession& session() { return t_->session; }
    std::unique_ptr<SessionUnderTest> t_;
};

void PresetsTest::presetsKeepOnlyKeyCharacters_data() {
    QTest::addColumn<bool>("paste"); // over the preset's earlier text "0"; else read from the settings file
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    for (bool paste : {true, false}) {
        const char* how = paste ? "pasted" : "from settings";
        QTest::addRow("%s: blanks, dashes, letters", how) << paste << "12 34-ab*#xyz CD"
                                                          << "1234ab*#CD";
        QTest::addRow("%s: last character no key", how) << paste << "123e"
                                                        << "123";
        QTest::addRow("%s: no key character at all", how) << paste << "xyz -+"
                                                          << "";
        QTest::addRow("%s: look-alikes", how) << paste << QStringLiteral("1\uFF12\u0663\u0410#") << "1#";
        QTest::addRow("%s: keys only", how) << paste << "*0#Dd"
                                            << "*0#Dd";
    }
}

// A text with other characters comes back filtered, once; a text of keys only is taken as it is.
void PresetsTest::presetsKeepOnlyKeyCharacters() {
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    if (paste) session().setPresetText(6, QStringLiteral("0"));
    QSignalSpy filtered(&session(), &ToneSession::presetTextChanged);
    session().setPresetText(6, text);
    QCOMPARE(session().presetText(6), kept);
    QList<QList<QVariant>> expected;
    if (kept != text) expected << QList<QVariant>{6, kept};
    QCOMPARE(QList<QList<QVariant>>(filtered), expected);
}

void PresetsTest::oneSelectedPresetAtMost() {
    session().setPresetsShown(true);
    QSignalSpy selected(&session(), &ToneSession::presetSelected);
    session().selectPreset(5);
    QCOMPARE(session().selectedPreset(), 5);

    // Ticking another preset selects it; the window then unticks the one before, which leaves the
    // selection as it is.
    session().selectPreset(3);
    session().deselectPreset(5);
    QCOMPARE(session().selectedPreset(), 3);

    // Unticking the selected one leaves none selected.
    session().deselectPreset(3);
    QCOMPARE(session().selectedPreset(), 0);

    QList<int> seen;
    for (const QList<QVariant>& args : selected) seen << args.at(0).toInt();
    QCOMPARE(seen, (QList<int>{5, 3}));
}

QTEST_GUILESS_MAIN(PresetsTest)
#include "PresetsTest.moc"
