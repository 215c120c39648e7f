// Whatever the user pastes or types where the window takes text: the free-tone frequency, the three
// spin edits, the recorder and the presets. Nothing breaks, and each box gives its own defined result.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"
#include "app/SpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <limits>

namespace {
const QString kKeyChars = QStringLiteral("0123456789ABCDabcd*#");

QString keysOf(const QString& text) {
    QString keys;
    for (QChar c : text)
        if (kKeyChars.contains(c)) keys += c;
    return keys;
}

// A text of `size` UTF-16 units, NULs included.
QString s(const char16_t* text, qsizetype size) {
    return QString(reinterpret_cast<const QChar*>(text), size);
}

// `length` characters cycling through key characters, look-alikes and characters outside the BMP.
QString junk(int length) {
    const QString pattern = s(u"1x\xD83D\xDE00"
                              "A-\x0661#b \xFF15*\x00E9\0"
                              "d9",
                              16);
    QString text;
    while (text.size() < length)
        text += pattern;
    text.truncate(length);
    return text;
}

} // namespace

class BadInputTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup() { t_.reset(); }
    void anyTextWhereTheUserTypes_data();
    void anyTextWhereTheUserTypes();

  private:
    MainWindow& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    std::unique_ptr<WindowUnderTest> t_;
};

void BadInputTest::init() {
    t_ = std::make_unique<WindowUnderTest>();
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
}

void BadInputTest::anyTextWhereTheUserTypes_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input"); // pasted over the whole text
    QTest::addColumn<QString>("text");  // the box's text afterwards (spin edits: once the focus has left;
                                        // the recorder: once Ctrl+R has played it)
    QTest::addColumn<int>("value");     // spin edits: the value read before the focus leaves
    QTest::addColumn<double>("tone");   // the free tone's frequency that Start then plays
    const QString f1 = QStringLiteral("edtF1");
    const QString thousand = QStringLiteral("1000");
    // clang-format off
    QTest::newRow("free tone: Arabic-Indic digits")   << f1 << QStringLiteral("\u0661\u0662\u0663") << thousand << 0 << 1000.0;
    QTest::newRow("free tone: fullwidth digits")      << f1 << QStringLiteral("\uFF11\uFF10\uFF10\uFF10") << thousand << 0 << 1000.0;
    QTest::newRow("free tone: emoji after a digit")   << f1 << QStringLiteral("4\U0001F600") << thousand << 0 << 1000.0;
    QTest::newRow("free tone: lone surrogate")        << f1 << s(u"4\xD800", 2) << thousand << 0 << 1000.0;
    QTest::newRow("free tone: NUL inside")            << f1 << s(u"12\0" "5", 4) << thousand << 0 << 1000.0;
    QTest::newRow("free tone: 1e400, beyond a double") << f1 << "1e400" << thousand << 0 << 1000.0;
    QTest::newRow("free tone: 1e308, beyond the oscillator") << f1 << "1e308" << thousand << 0 << 1000.0;
    QTest::newRow("free tone: -1e308")                << f1 << "-1e308" << thousand << 0 << 1000.0;
    QTest::newRow("free tone: 1e15, beyond the phase step") << f1 << "1e15" << thousand << 0 << 1000.0;
    QTest::newRow("free tone: 1e14 still plays")      << f1 << "1e14" << "1e14" << 0 << 1e14;
    QTest::newRow("free tone: 400 nines")             << f1 << QString(400, u'9') << thousand << 0 << 1000.0;
    QTest::newRow("free tone: 10,000 leading zeros")  << f1 << QString(10000, u'0') + "440" << QString(10000, u'0') + "440" << 0 << 440.0;
    QTest::newRow("free tone: 1e-400 reads as 0")     << f1 << "1e-400" << "1e-400" << 0 << 0.0;
    QTest::newRow("free tone: 100,000 characters")    << f1 << junk(100000) << thousand << 0 << 1000.0;

    const int lowest = std::numeric_limits<int>::min();
    const int highest = std::numeric_limits<int>::max();
    for (const char* box : {"SpinEditDuree", "SpinEditSpacing"}) {
        QTest::addRow("%s: lone minus", box)          << box << "-" << "-" << 0 << 0.0;
        QTest::addRow("%s: 2147483648", box)          << box << "2147483648" << "2147483648" << 0 << 0.0;
        QTest::addRow("%s: 2147483647", box)          << box << "2147483647" << "2000" << highest << 0.0;
        QTest::addRow("%s: -2147483648", box)         << box << "-2147483648" << "0" << lowest << 0.0;
        QTest::addRow("%s: 20 digits", box)           << box << "99999999999999999999" << "99999999999999999999" << 0 << 0.0;
        QTest::addRow("%s: Arabic-Indic digits", box) << box << QStringLiteral("\u0661\u0662") << QStringLiteral("\u0661\u0662") << 0 << 0.0;
        QTest::addRow("%s: 10,000 characters", box)   << box << junk(10000) << junk(10000) << 0 << 0.0;
    }
    const QString corr = QStringLiteral("SpinEditCorrection");
    QTest::newRow("correction: lone minus")  << corr << "-" << "-" << -50 << 0.0;
    QTest::newRow("correction: 2147483647")  << corr << "2147483647" << "50" << highest << 0.0;
    QTest::newRow("correction: -2147483648") << corr << "-2147483648" << "-50" << lowest << 0.0;
    QTest::newRow("correction: fullwidth 7") << corr << QStringLiteral("\uFF17") << QStringLiteral("\uFF17") << -50 << 0.0;

    const QString rec = QStringLiteral("EditDTMF");
    const QString mixed = s(u"1\xD83D\xDE00" "a\0b-#\xD800 9\x0661*\xFF24", 14);
    QTest::newRow("recorder: mixed Unicode")       << rec << mixed << "1AB#9*" << 0 << 0.0;
    QTest::newRow("recorder: 10,000 characters")   << rec << junk(10000) << keysOf(junk(10000).left(500)).toUpper() << 0 << 0.0;
    QTest::newRow("recorder: no key characters")   << rec << QStringLiteral("xyz \u0451\u0436 \U0001F3B5") << "" << 0 << 0.0;

    const QString preset = QStringLiteral("EditDTMF3");
    QTest::newRow("preset: mixed Unicode")         << preset << mixed << "1ab#9*" << 0 << 0.0;
    QTest::newRow("preset: 100,000 characters")    << preset << junk(100000) << keysOf(junk(100000)) << 0 << 0.0;
    QTest::newRow("preset: no key characters")     << preset << QStringLiteral("xyz \u0451\u0436") << "" << 0 << 0.0;
    // clang-format on
}

void BadInputTest::anyTextWhereTheUserTypes() {
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(double, tone);
    form().showPresets(); // the presets can be reached
    auto* edit = form().findChild<QLineEdit*>(field);
    QVERIFY(edit && edit->isVisible());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QApplication::clipboard()->setText(input);
    QCOMPARE(QApplication::clipboard()->text(), input);
    edit->selectAll();
    edit->paste();

    // What a box holds reaches the session as the box reads it.
    auto sessionValue = [&](const SpinEdit* box) {
        const ToneSession& session = form().session();
        return box == controlsOf(form()).toneLengthEdit ? session.toneLength()
               : box == controlsOf(form()).spacingEdit  ? session.spacing()
                                                        : session.correction();
    };

    if (field == QLatin1String("edtF1")) {
        QCOMPARE(edit->text(), text);
        form().playFreeTone();
        const std::vector<AudioSample> heard = play(fakes(), 50);
        QVERIFY(heard == toneAlone(tone, framesOfMs(50)));
        QCOMPARE(soundingFrames(heard) > 0, tone > 0.0);
    } else if (auto* box = qobject_cast<SpinEdit*>(edit)) {
        QCOMPARE(box->text(), input);
        QCOMPARE(box->value(), value);
        // Used as it reads until the focus leaves; a burst still starts and stops with it.
        QCOMPARE(sessionValue(box), value);
        form().playBurst();
        play(fakes(), 20);
        QVERIFY(form().session().playing()); // silent when the correction puts it beyond the oscillator
        form().toggle();
        QCOMPARE(soundingFrames(play(fakes(), 10)), 0);
        QVERIFY(!form().session().busy());
        controlsOf(form()).startButton->setFocus();
        QTRY_VERIFY(!box->hasFocus());
        QCOMPARE(box->text(), text);
        QCOMPARE(sessionValue(box), box->value());
    } else if (edit == controlsOf(form()).recorderEdit) {
        QCOMPARE(edit->text(), input.left(MainWindow::kRecorderMaxLength)); // what the user may put there
        controlsOf(form()).toneLengthEdit->setText(QStringLiteral("100"));
        form().hidePresets(); // the recorder, not a preset, plays
        QSignalSpy handedOver(&form().session(), &ToneSession::playbackStarting);
        QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier);
        std::vector<AudioSample> heard;
        for (int s = 0; s < 100 && form().session().busy(); ++s) {
            const std::vector<AudioSample> more = play(fakes(), 1000, 50);
            heard.insert(heard.end(), more.begin(), more.end());
        }
        QVERIFY(!form().session().busy());
        QCOMPARE(edit->text(), text); // each key recorded as it sounded
        // Heard back to back for 100 ms each: the sound ends within the last key's 4410 frames.
        QCOMPARE(static_cast<qsizetype>((soundEndFrame(heard) + framesOfMs(100) - 1) / framesOfMs(100)), text.size());
        QCOMPARE(handedOver.count(), text.isEmpty() ? 0 : 1); // the whole sequence is one playback
        QCOMPARE(fakes().messages.shown, QStringList());
    } else {
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->cursorPosition(), int(text.size()));
    }
}

QTEST_MAIN(BadInputTest)
#include "BadInputTest.moc"
