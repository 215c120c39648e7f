// A seeded random user against the real window on the scripted sound stream. Time is the monkey's own: it
// moves only when the monkey lets sound go by, the sound thread's blocks pulled in sizes of its choosing and
// what the engine reports delivered at once or a block late. The stream opens late, fails and is lost; message
// boxes, like modal ones, let sound and events go on while they are up. After every action and every block the
// window must hold together and what is heard must agree with the session: one playback handed over at a
// time, no timed tone heard for longer than its length, nothing heard while the session holds nothing,
// nothing handed over once the close has begun, the recorder never typed into, and the controls showing the
// session's state. A failing seed is printed; PELMORA_MONKEY_SEED=N replays that seed alone,
// PELMORA_MONKEY_SEEDS=K runs seeds 1..K, and PELMORA_MONKEY_TRACE=1 prints every action.
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowControls.h"
#include "ToneDriving.h"
#include "../support/ProcessFigures.h"
#include "app/SpinEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <tuple>
#include <utility>

namespace {
constexpr int kActionsPerSeed = 10000;
constexpr int kDefaultSeeds = 20; // about 2 s of processor time a seed
constexpr int kMaxDepth = 3; // actions taken while message boxes are up, one inside another

const QString kKeyChars = QStringLiteral("0123456789ABCDabcd*#");

bool isKeyChar(QChar c) {
    return kKeyChars.contains(c);
}

QString keysOf(const QString& text) {
    QString keys;
    for (QChar c : text)
        if (isKeyChar(c)) keys += c;
    return keys;
}

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    int below(int n) { return static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
    bool oneIn(int n) { return below(n) == 0; }
    template <typename T, std::size_t N> T pick(const std::array<T, N>& a) { return a[below(int(N))]; }

  private:
    std::mt19937_64 g_;
};

// One character of what a user might type or paste: mostly key characters, and anything else too
// (control characters, lone and paired surrogates, look-alike digits).
QString randomChar(Rng& r) {
    static const std::array<char16_t, 16> tricky = {0,      u'\t',  u'\n',  u'\r',  0x00E9, 0x0661,
                                                    0xFF10, 0xFF21, 0x200B, 0x202E, 0x0301, 0xFFFF,
                                                    0xFEFF, 0x00A0, 0x2212, 0x0660};
    switch (r.below(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
        return QString(kKeyChars[r.below(int(kKeyChars.size()))]);
    case 4:
        return QString(QChar(char16_t(0x20 + r.below(0x5F))));
    case 5:
        return QString(QChar(r.pick(tricky)));
    case 6:
        return QString(QChar(char16_t(0xD800 + r.below(0x800)))); // a lone surrogate
    case 7: {
        const char32_t c = char32_t(0x10000 + r.below(0x100000));
        return QString::fromUcs4(&c, 1);
    }
    case 8:
        return QString(QChar(char16_t(0x80 + r.below(0xD800 - 0x80))));
    default:
        return QString(QChar(QStringLiteral("-+.eE$x ").at(r.below(8))));
    }
}

QString randomText(Rng& r) {
    int length = r.below(12);
    if (r.oneIn(15)) length = 50 + r.below(600);
    if (r.oneIn(60)) length = 10000;
    QString text;
    text.reserve(length + 1);
    while (text.size() < length)
        text += randomChar(r);
    return text;
}

// Message boxes that answer at random and, like a modal box, let sound and events go on while they are up.
class ModalMessages final : public RecordingMessages {
  public:
    std::function<void()> whileShown;
    std::function<bool()> answer;
    int count = 0;
    void warning(const QString& text) override {
        show([&] { RecordingMessages::warning(text); });
    }
    void error(const QString& text) override {
        show([&] { RecordingMessages::error(text); });
    }
    void plain(const QString& text) override {
        show([&] { RecordingMessages::plain(text); });
    }
    bool confirm(const QString& text) override {
        answerYes = answer ? answer() : true;
        show([&] { RecordingMessages::confirm(text); });
        return answerYes;
    }

  private:
    template <typename F> void show(F record) {
        ++count;
        if (shown.size() > 50) shown.clear();
        record();
        if (whileShown) whileShown();
    }
};

// The session with a note of what each start built: the tone length and the kind of signal of the tone
// that a click took from idle to a playback (handed over at once or waiting for the stream).
class MonkeySession final : public ToneSession {
  public:
    using ToneSession::ToneSession;
    int sequences = 0; // times the player was asked to play
    int restarts = 0;  // level checks made while a tone sounded
    int startLength = 0;
    ToneSelection::Kind startKind = ToneSelection::Kind::FreeTone;

    bool holding() const { return busy() || waitingForStream() || waitingForKey(); }
    // The start is noted before the click is passed on, as the playback may be handed over inside it; a click
    // that started nothing leaves the note of the start that may still be waiting.
    void toggle() override {
        const bool idle = !holding();
        const int waitingLength = std::exchange(startLength, toneLength());
        const ToneSelection::Kind waitingKind = std::exchange(startKind, selection().kind);
        ToneSession::toggle();
        if (!idle || !holding()) {
            startLength = waitingLength;
            startKind = waitingKind;
        }
    }
    void applyLevels() override {
        restarts += playing();
        ToneSession::applyLevels();
    }
    void playSequence() override {
        ++sequences;
        ToneSession::playSequence();
    }
};

// The window, with every way of closing it noted.
class MonkeyWindow final : public MainWindow {
  public:
    using MainWindow::MainWindow;
    std::function<void()> onClose;
    void closeEvent(QCloseEvent* event) override {
        if (onClose) onClose();
        MainWindow::closeEvent(event);
    }
};

class Monkey {
  public:
    Monkey(std::uint64_t seed, int budget) : seed_(seed), budget_(budget), rng_(seed) {}

    // Empty when every check held; otherwise what failed, with the seed and the action.
    QString run();
    int actions() const { return actions_; }

    // What a run went through, for the summary.
    struct Stats {
        long long actions = 0, nested = 0, handovers = 0, sequences = 0, messages = 0, closedEarly = 0;
        long long restarts = 0, soundMs = 0;
        int shortest = kActionsPerSeed;
    };
    void addTo(Stats& s) const {
        s.actions += actions_;
        s.nested += nested_;
        s.handovers += handovers_;
        s.sequences += sequences_;
        s.messages += messages_.count;
        s.closedEarly += actions_ < budget_;
        s.restarts += restarts_;
        s.soundMs += framesHeard_ * 1000 / kSampleRate;
        s.shortest = std::min(s.shortest, actions_);
    }

  private:
    void act();
    void actInBackground();
    void check(const char* where);
    void reportFailure(const QString& what);
    void note(const char* what, int arg = 0);
    void closeWindow();
    void afterDestroy();
    void handedOver();
    void pull(int frames);

    // Actions.
    void clickHandler();
    void clickWidget();
    void typeInto();
    void pasteInto();
    void pressKey();
    void moveLevel();
    void toggleChannel();
    void setSpinText();
    void letSoundGo(int ms);
    void driveStream();
    void serveEvents();
    void moveFocus();
    QLineEdit* randomEdit(bool usableOnly);

    const std::uint64_t seed_;
    const int budget_;
    Rng rng_;
    QTemporaryDir dir_;
    FakeTimerService timers_;
    SoundEngine engine_;
    FakeSoundStream stream_{engine_, [this] { return timers_.nowNs(); }};
    ModalMessages messages_;
    FakeSoundCards soundCards_;
    std::unique_ptr<MonkeySession> session_;
    std::unique_ptr<MonkeyWindow> form_;
    int actions_ = 0;
    int nested_ = 0; // actions taken while a message box was up
    int handovers_ = 0;
    int sequences_ = 0;
    int restarts_ = 0;
    int depth_ = 0;
    int closeAt_ = -1;
    int recording_ = 0; // the session is telling the window of the keys played
    // What is heard, in frames pulled since the start.
    std::int64_t framesHeard_ = 0;
    // From this frame on the session has held nothing (no playback handed over, none waiting); -1 while it holds one.
    std::int64_t quietFrom_ = -1;
    bool out_ = false; // a playback was handed over and the session has not let it go
    // The playback handed over last when it is a timed tone: its length and the first and last frames heard of it.
    std::int64_t toneFrames_ = 0;
    std::int64_t toneFirst_ = -1;
    std::int64_t toneLast_ = -1;
    bool ended_ = false;
    bool closeBegun_ = false; // the window's close has begun (by any way)
    bool windowClosed_ = false;
    bool editingRecorder_ = false; // the monkey itself pastes into or sets the recorder
    QString recorderText_;
    QString failure_;
    struct Entry {
        int action;
        int depth;
        const char* what;
        int arg;
        int repeats;
    };
    std::array<Entry, 24> log_{};
    int logged_ = 0;
};

QString Monkey::run() {
    session_ = std::make_unique<MonkeySession>(SessionServices{stream_, timers_, messages_});
    // Before the window's own connection and after it: the keys the session tells the window of.
    QObject::connect(session_.get(), &ToneSession::recordedKeysChanged, [this] { ++recording_; });
    form_ = std::make_unique<MonkeyWindow>(WindowServices{*session_, messages_, soundCards_});
    QObject::connect(session_.get(), &ToneSession::recordedKeysChanged, [this] { --recording_; });
    QObject::connect(session_.get(), &ToneSession::playbackStarting, [this] { handedOver(); });
    QObject::connect(session_.get(), &ToneSession::transmissionEnded, [this] { out_ = false; });
    MonkeyWindow& f = *form_;
    f.settingsDir = dir_.path();
    f.session().levelApplyTimer()->setInterval(24 * 3600 * 1000); // the level check runs when the monkey says, not by the clock
    f.show();
    f.activateWindow();
    if (!QTest::qWaitForWindowActive(&f))
        return QStringLiteral("seed %1: the window did not become active").arg(seed_);

    messages_.answer = [this] { return rng_.oneIn(2); };
    messages_.whileShown = [this] {
        if (ended_ || depth_ >= kMaxDepth || !rng_.oneIn(2)) return;
        for (int i = 1 + rng_.below(3); i > 0 && !ended_; --i)
            actInBackground();
    };
    recorderText_ = controlsOf(f).recorderEdit->text();
    // The text is read from the edit: after a change made inside textEdited (the input limit), Qt still emits
    // textChanged with the text as it was before that change.
    QObject::connect(controlsOf(f).recorderEdit, &QLineEdit::textChanged, &f, [this] {
        if (!form_) return;
        const QString now = controlsOf(form_).recorderEdit->text();
        const QString before = std::exchange(recorderText_, now);
        if (recording_ > 0 || editingRecorder_) return;
        // Anything else may only take characters away (Delete, clearing, a sequence's start).
        const qsizetype removed = before.size() - now.size();
        qsizetype p = 0;
        while (p < now.size() && now[p] == before[p])
            ++p;
        if (removed > 0 && QStringView(before).mid(p + removed) == QStringView(now).mid(p)) return;
        reportFailure(QStringLiteral("the recorder took typed text: \"%1\" became \"%2\"")
                 .arg(before.left(40), now.left(40)));
    });
    for (int n = 1; n <= ToneSession::kPresetCount; ++n)
        QObject::connect(controlsOf(f).presetEdits[n], &QLineEdit::textChanged, &f, [this, n] {
            if (!form_) return;
            const QString text = controlsOf(form_).presetEdits[n]->text();
            if (keysOf(text) != text)
                reportFailure(QStringLiteral("preset %1 holds \"%2\"").arg(n).arg(text.left(40)));
        });
    f.onClose = [this] {
        note("close begins");
        closeBegun_ = true;
    };
    if (rng_.oneIn(3)) closeAt_ = rng_.below(budget_);

    while (!ended_ && actions_ < budget_)
        act();
    // The window closes at the end, from the top; then sound goes on a while, and nothing may be heard.
    ended_ = true;
    ++depth_;
    if (!windowClosed_) closeWindow();
    --depth_;
    check("after the close");
    letSoundGo(500);
    afterDestroy();
    return failure_;
}

void Monkey::note(const char* what, int arg) {
    Entry& last = log_[std::size_t((logged_ + int(log_.size()) - 1) % int(log_.size()))];
    if (logged_ > 0 && last.what == what && last.action == actions_ && last.depth == depth_ &&
        last.arg == arg) {
        ++last.repeats;
        return;
    }
    log_[std::size_t(logged_++ % int(log_.size()))] = Entry{actions_, depth_, what, arg, 1};
    static const bool trace = qEnvironmentVariableIsSet("PELMORA_MONKEY_TRACE");
    if (trace && form_)
        qInfo("#%d %s %s(%d) closing=%d busy=%d playing=%d sequence=%d stream=%d heard=%lld", actions_,
              qPrintable(QString(depth_, u'>')), what, arg, session_->closing(), session_->busy(),
              session_->playing(), session_->sequenceRunning(), stream_.ready(),
              static_cast<long long>(framesHeard_));
}

void Monkey::reportFailure(const QString& what) {
    if (!failure_.isEmpty()) return;
    QStringList recent;
    for (int i = std::max(0, logged_ - int(log_.size())); i < logged_; ++i) {
        const Entry& e = log_[std::size_t(i % int(log_.size()))];
        recent << QStringLiteral("#%1%2 %3(%4)%5")
                      .arg(e.action)
                      .arg(QString(e.depth, u'>'), QLatin1String(e.what))
                      .arg(e.arg)
                      .arg(e.repeats > 1 ? QStringLiteral(" x%1").arg(e.repeats) : QString());
    }
    failure_ = QStringLiteral("seed %1, action %2: %3\n  replay: PELMORA_MONKEY_SEED=%1\n  last actions: %4")
                   .arg(seed_)
                   .arg(actions_)
                   .arg(what, recent.join(QStringLiteral(", ")));
    ended_ = true;
}

void Monkey::act() {
    ++actions_;
    nested_ += depth_ > 0;
    ++depth_;
    if (actions_ == closeAt_) {
        closeWindow();
    } else {
        const int r = rng_.below(100);
        if (r < 14)
            clickHandler();
        else if (r < 26)
            clickWidget();
        else if (r < 34)
            typeInto();
        else if (r < 38)
            pasteInto();
        else if (r < 44)
            pressKey();
        else if (r < 48)
            moveLevel();
        else if (r < 51)
            toggleChannel();
        else if (r < 55)
            setSpinText();
        else if (r < 76)
            letSoundGo(0);
        else if (r < 84)
            driveStream();
        else if (r < 96)
            serveEvents();
        else
            moveFocus();
    }
    check("after an action");
    --depth_;
}

// While a message box is up the user cannot reach the window; sound and the stream go on.
void Monkey::actInBackground() {
    ++actions_;
    ++nested_;
    ++depth_;
    const int r = rng_.below(3);
    if (r == 0)
        letSoundGo(0);
    else if (r == 1)
        driveStream();
    else
        serveEvents();
    check("while a message box is up");
    --depth_;
}

void Monkey::handedOver() {
    ++handovers_;
    if (closeBegun_) reportFailure(QStringLiteral("a playback was handed over after the window began to close"));
    if (out_) reportFailure(QStringLiteral("a playback was handed over while the one before was still out"));
    out_ = true;
    quietFrom_ = -1;
    // A single tone ends by its length (a call by its tones); a sequence's keys are not looked at here.
    toneFirst_ = toneLast_ = -1;
    const bool timedTone = !session_->sequenceRunning() && session_->startKind != ToneSelection::Kind::Selcall &&
                           session_->startLength > 0;
    toneFrames_ = timedTone ? framesOfMs(session_->startLength) : 0;
}

// One block as the sound thread pulls it, held against what the session holds.
void Monkey::pull(int frames) {
    if (session_ && !session_->busy() && quietFrom_ < 0) quietFrom_ = framesHeard_;
    const std::vector<AudioSample> block = stream_.pull(frames);
    for (int i = 0; i < frames; ++i) {
        if (block[std::size_t(i) * kChannels] == 0 && block[std::size_t(i) * kChannels + 1] == 0) continue;
        const std::int64_t at = framesHeard_ + i;
        if (quietFrom_ >= 0)
            return reportFailure(QStringLiteral("sound heard at frame %1 while the session held nothing since frame %2")
                                     .arg(at)
                                     .arg(quietFrom_));
        if (toneFirst_ < 0) toneFirst_ = at;
        toneLast_ = at;
    }
    framesHeard_ += frames;
    if (toneFrames_ > 0 && toneFirst_ >= 0 && toneLast_ - toneFirst_ >= toneFrames_)
        reportFailure(QStringLiteral("a tone of %1 frames was heard for %2 frames")
                          .arg(toneFrames_)
                          .arg(toneLast_ - toneFirst_ + 1));
}

void Monkey::clickHandler() {
    MonkeyWindow& f = *form_;
    const int which = rng_.below(22);
    note("handler", which);
    switch (which) {
    case 0:
    case 1:
    case 2:
        f.toggle();
        break;
    case 3:
        f.playFreeTone();
        break;
    case 4:
        f.playBurst();
        break;
    case 5:
    case 6:
    case 7:
        f.playDtmfKey(1 + rng_.below(16));
        break;
    case 8:
    case 9:
        f.playCtcss(1 + rng_.below(50));
        break;
    case 10:
    case 11:
        f.playSequence();
        break;
    case 12:
        f.clearRecorder();
        break;
    case 13:
        f.showPresets();
        break;
    case 14:
        f.hidePresets();
        break;
    case 15:
    case 16:
        f.stopSequence();
        break;
    case 17:
        f.playSequencePressed(Qt::RightButton, Qt::NoModifier, QPoint());
        break;
    case 18:
        controlsOf(f).presetChecks[1 + rng_.below(10)]->setChecked(rng_.oneIn(2));
        break;
    case 19:
        if (f.session().levelApplyTimer()->isActive()) f.session().applyLevels(); // the level check's second is over
        break;
    case 20:
        if (rng_.oneIn(20)) f.sessionEnding();
        break;
    default:
        controlsOf(f).freeToneEdit->setText(rng_.oneIn(2) ? QStringLiteral("1000") : randomText(rng_));
        break;
    }
}

// A real mouse click on a control that the user can reach.
void Monkey::clickWidget() {
    QList<QWidget*> reachable;
    for (QAbstractButton* b : form_->findChildren<QAbstractButton*>())
        if (b != controlsOf(form_).exitButton && b->isVisible() && b->isEnabled()) reachable << b;
    for (QSlider* s : {controlsOf(form_).leftLevelSlider, controlsOf(form_).rightLevelSlider})
        reachable << s;
    QWidget* target = reachable[rng_.below(int(reachable.size()))];
    const bool sequence = target == controlsOf(form_).playSequenceButton || target == controlsOf(form_).stopSequenceButton;
    const Qt::MouseButton button =
        sequence && rng_.oneIn(3) ? (rng_.oneIn(2) ? Qt::RightButton : Qt::MiddleButton) : Qt::LeftButton;
    const QPoint pos(1 + rng_.below(std::max(1, target->width() - 2)),
                     1 + rng_.below(std::max(1, target->height() - 2)));
    note("mouse", int(reachable.indexOf(target)));
    if (rng_.oneIn(10))
        QTest::mouseDClick(target, button, Qt::NoModifier, pos);
    else
        QTest::mouseClick(target, button, Qt::NoModifier, pos);
}

QLineEdit* Monkey::randomEdit(bool usableOnly) {
    MonkeyWindow& f = *form_;
    QList<QLineEdit*> edits = {controlsOf(f).recorderEdit,      controlsOf(f).recorderEdit,        controlsOf(f).freeToneEdit,
                               controlsOf(f).toneLengthEdit, controlsOf(f).spacingEdit, controlsOf(f).correctionEdit};
    for (int n = 1; n <= ToneSession::kPresetCount; ++n)
        edits << controlsOf(f).presetEdits[n];
    QLineEdit* edit = edits[rng_.below(int(edits.size()))];
    if (usableOnly && !(edit->isVisible() && edit->isEnabled())) return nullptr;
    return edit;
}

// Keys typed into an edit: characters of any kind, editing keys, and text committed by an input method.
void Monkey::typeInto() {
    QLineEdit* edit = randomEdit(true);
    if (!edit) return;
    note("type");
    edit->setFocus();
    static const std::array<Qt::Key, 10> editing = {
        Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right,  Qt::Key_Home,
        Qt::Key_End,       Qt::Key_Up,     Qt::Key_Down, Qt::Key_PageUp, Qt::Key_Tab};
    for (int i = 1 + rng_.below(6); i > 0 && !ended_; --i) {
        if (rng_.oneIn(6)) {
            QTest::keyClick(edit, rng_.pick(editing));
        } else if (rng_.oneIn(8) && edit->testAttribute(Qt::WA_InputMethodEnabled)) {
            // Composed text comes from the input method, which serves only edits that take it.
            QInputMethodEvent commit;
            commit.setCommitString(randomChar(rng_) + (rng_.oneIn(2) ? randomChar(rng_) : QString()));
            QApplication::sendEvent(edit, &commit);
        } else {
            const QString text = randomChar(rng_);
            const char16_t c = text.front().unicode();
            const Qt::Key key = c >= u'0' && c <= u'9'   ? Qt::Key(Qt::Key_0 + (c - u'0'))
                                : c >= u'a' && c <= u'z' ? Qt::Key(Qt::Key_A + (c - u'a'))
                                : c >= u'A' && c <= u'Z' ? Qt::Key(Qt::Key_A + (c - u'A'))
                                                         : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, edit, key, text, Qt::NoModifier);
        }
    }
}

// Pasted or set text of any kind and length (the settings reader sets texts from code as well).
void Monkey::pasteInto() {
    QLineEdit* edit = randomEdit(false);
    const QString text = randomText(rng_);
    const bool paste = edit->isVisible() && edit->isEnabled() && !rng_.oneIn(4);
    note(paste ? "paste" : "set text", int(text.size()));
    editingRecorder_ = edit == controlsOf(form_).recorderEdit;
    if (paste) {
        QApplication::clipboard()->setText(text);
        if (rng_.oneIn(2)) edit->selectAll();
        edit->setFocus();
        if (rng_.oneIn(2))
            edit->paste();
        else
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        edit->setText(text);
    }
    editingRecorder_ = false;
}

void Monkey::pressKey() {
    // Enter on a focused Exit button closes the window: that is one of the ways closeWindow takes.
    if (QApplication::focusWidget() == controlsOf(form_).exitButton) controlsOf(form_).recorderEdit->setFocus();
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != form_.get()) target = form_.get();
    const int which = rng_.below(7);
    note("key", which);
    switch (which) {
    case 0:
        QTest::keyClick(target, Qt::Key_R, Qt::ControlModifier);
        break;
    case 1:
        QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
        break;
    case 2:
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        break;
    case 3:
    case 4:
        QTest::keyClick(target, Qt::Key_Return);
        break;
    case 5:
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    default:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    }
}

void Monkey::moveLevel() {
    QSlider* bar = rng_.oneIn(2) ? controlsOf(form_).leftLevelSlider : controlsOf(form_).rightLevelSlider;
    note("level");
    if (rng_.oneIn(2)) {
        bar->setValue(rng_.below(34) - 4); // also outside the range, as a settings file may hold
    } else {
        bar->setFocus();
        static const std::array<Qt::Key, 6> keys = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                                    Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
        QTest::keyClick(bar, rng_.pick(keys));
    }
    // Sometimes the level check's second is over at once: the tone sounding begins anew at the new level.
    if (rng_.oneIn(3) && form_->session().levelApplyTimer()->isActive()) {
        note("level check");
        form_->session().applyLevels();
    }
}

void Monkey::toggleChannel() {
    QCheckBox* box = rng_.oneIn(2) ? controlsOf(form_).leftChannelCheck : controlsOf(form_).rightChannelCheck;
    note("channel");
    if (rng_.oneIn(2))
        box->click();
    else
        box->setChecked(!rng_.oneIn(3));
}

void Monkey::setSpinText() {
    static const std::array<const char*, 22> texts = {"",
                                                      "-",
                                                      "+",
                                                      "0",
                                                      "100",
                                                      "500",
                                                      "2000",
                                                      "2001",
                                                      "-1",
                                                      "-50",
                                                      "50",
                                                      "51",
                                                      "2147483647",
                                                      "2147483648",
                                                      "-2147483648",
                                                      "99999999999999999999",
                                                      "1e3",
                                                      "$7FFFFFFF",
                                                      "0x10",
                                                      " 12",
                                                      "12 ",
                                                      "\xd9\xa1\xd9\xa2"};
    const std::array<SpinEdit*, 3> boxes = {controlsOf(form_).toneLengthEdit, controlsOf(form_).spacingEdit,
                                            controlsOf(form_).correctionEdit};
    SpinEdit* box = rng_.pick(boxes);
    if (!box->isEnabled()) return;
    note("spin text");
    switch (rng_.below(3)) {
    case 0:
        box->setText(QString::fromUtf8(rng_.pick(texts)));
        break;
    case 1:
        box->setText(QString::number(rng_.below(6001) - 3000));
        break;
    default:
        box->setText(QString::number(50 + rng_.below(400)));
        break;
    }
}


// Sound goes by for `ms` (chosen at random when 0): blocks of one size pulled while the stream is ready, the
// clock moving with them, what the engine reported mostly delivered after each block and sometimes left for
// the next one or the event loop.
void Monkey::letSoundGo(int ms) {
    static const std::array<int, 6> blocks = {1, 5, 10, 10, 23, 50};
    static const std::array<int, 7> spans = {1, 10, 20, 50, 200, 600, 2000};
    if (ms == 0) ms = rng_.pick(spans);
    const int blockMs = std::max(rng_.pick(blocks), ms / 10); // at most 10 blocks a turn
    note("sound", ms);
    for (int t = 0; t < ms && failure_.isEmpty(); t += blockMs) {
        if (stream_.ready()) pull(blockMs * kSampleRate / 1000);
        timers_.setNow(timers_.now() + blockMs);
        if (!rng_.oneIn(4)) session_->deliverSoundEvents();
        settle();
        check("while sound goes by");
    }
}

void Monkey::driveStream() {
    const int which = rng_.below(8);
    note("stream", which);
    static const std::array<StreamError, 8> errors = {StreamError::NoServer, StreamError::NoOutput,
                                                      StreamError::NoSuchOutput, StreamError::Busy,
                                                      StreamError::BadFormat, StreamError::NotAnswering,
                                                      StreamError::Lost, StreamError::Failed};
    switch (which) {
    case 0:
        stream_.autoReady = !rng_.oneIn(3);
        break;
    case 1:
    case 2:
        stream_.becomeReady(); // answers an open that waits
        break;
    case 3:
        if (rng_.oneIn(3)) stream_.openError = rng_.pick(errors);
        else stream_.openError.reset();
        break;
    case 4:
        if (rng_.oneIn(3)) stream_.fail(rng_.pick(errors)); // an open refused, or a ready stream lost
        break;
    default:
        settle();
        break;
    }
}

void Monkey::serveEvents() {
    note("serve");
    if (rng_.oneIn(2))
        settle();
    else
        QCoreApplication::processEvents(); // what the engine reported comes through its notifier too
}

void Monkey::moveFocus() {
    MonkeyWindow& f = *form_;
    const std::array<QWidget*, 7> targets = {
        controlsOf(f).startButton,           controlsOf(f).freeToneEdit,    controlsOf(f).toneLengthEdit, controlsOf(f).spacingEdit,
        controlsOf(f).correctionEdit, controlsOf(f).recorderEdit, controlsOf(f).leftLevelSlider};
    QWidget* w = rng_.pick(targets);
    note("focus");
    if (w->isVisible() && w->isEnabled()) w->setFocus(Qt::TabFocusReason);
}

void Monkey::closeWindow() {
    note("close");
    MonkeyWindow& f = *form_;
    switch (rng_.below(5)) {
    case 0:
        QTest::mouseClick(controlsOf(f).exitButton, Qt::LeftButton);
        break;
    case 1:
        controlsOf(f).exitButton->setFocus();
        QTest::keyClick(controlsOf(f).exitButton, Qt::Key_Return);
        break;
    case 2:
        controlsOf(f).exitAction->trigger();
        break;
    case 3:
        f.exitClicked();
        break;
    default:
        f.close();
        break;
    }
}

void Monkey::check(const char* where) {
    if (!failure_.isEmpty() || !form_) return;
    MonkeyWindow& f = *form_;
    const MonkeySession& s = *session_;
    auto fail = [&](const QString& what) { reportFailure(what + QStringLiteral(" (") + QLatin1String(where) + u')'); };
    if (!s.busy()) out_ = false;
    const bool playing = s.playing();
    if (controlsOf(f).startButton->text() != (playing ? QStringLiteral("&STOP") : QStringLiteral("&Start")))
        return fail(QStringLiteral("caption %1 while the session says playing %2")
                        .arg(controlsOf(f).startButton->text())
                        .arg(playing));
    if (controlsOf(f).ledOnImage->isHidden() == playing || controlsOf(f).ledOffImage->isHidden() != playing)
        return fail(QStringLiteral("LED pictures do not follow the caption"));
    if (!controlsOf(f).freeToneEdit->isEnabled() && !s.busy())
        return fail(QStringLiteral("free-tone edit locked with no playback out"));
    if (controlsOf(f).freeToneEdit->text() != s.freeToneText())
        return fail(QStringLiteral("free-tone edit shows \"%1\", the session holds \"%2\"")
                        .arg(controlsOf(f).freeToneEdit->text().left(40), s.freeToneText().left(40)));
    if (controlsOf(f).recorderEdit->text() != s.recordedKeys())
        return fail(QStringLiteral("recorder shows \"%1\", the session holds \"%2\"")
                        .arg(controlsOf(f).recorderEdit->text().left(40), s.recordedKeys().left(40)));
    const bool running = s.sequenceRunning();
    if (controlsOf(f).stopSequenceButton->isHidden() == running || controlsOf(f).playSequenceButton->isHidden() != running ||
        controlsOf(f).playSequenceButton->isEnabled() == running || controlsOf(f).startButton->isEnabled() == running ||
        controlsOf(f).toneLengthEdit->isEnabled() == running || controlsOf(f).spacingEdit->isEnabled() == running)
        return fail(QStringLiteral("sequence controls do not show a sequence %1").arg(running ? "running" : "at rest"));
    if (closeBegun_ && !f.isVisible()) windowClosed_ = ended_ = true; // the run ends with the window
    if (controlsOf(f).leftLevelSlider->value() != controlsOf(f).rightLevelSlider->value()) return fail(QStringLiteral("level bars differ"));
    for (auto [box, bar, label] : {std::tuple{controlsOf(f).leftChannelCheck, controlsOf(f).leftLevelSlider, controlsOf(f).leftLevelLabel},
                                   std::tuple{controlsOf(f).rightChannelCheck, controlsOf(f).rightLevelSlider, controlsOf(f).rightLevelLabel}}) {
        const QString shown =
            box->isChecked() ? QStringLiteral("-%1").arg(bar->value()) : QStringLiteral("Off");
        if (label->text() != shown)
            return fail(QStringLiteral("level label %1, expected %2").arg(label->text(), shown));
    }
    int checked = 0;
    for (int n = 1; n <= ToneSession::kPresetCount; ++n)
        if (controlsOf(f).presetChecks[n]->isChecked()) checked = checked == 0 ? n : -1;
    if (checked < 0 || checked != f.session().selectedPreset())
        return fail(QStringLiteral("preset boxes and selection %1 disagree").arg(f.session().selectedPreset()));
    if (controlsOf(f).presetPanel->isHidden() == controlsOf(f).ctcssPanel->isHidden())
        return fail(QStringLiteral("both or no tone panels show"));
}

// The window and the session go, as at the program's end; the sound thread may still pull a few blocks and
// the stream still answer: nothing is heard and nothing reaches what has gone.
void Monkey::afterDestroy() {
    sequences_ = session_->sequences;
    restarts_ = session_->restarts;
    const int shown = messages_.count;
    form_.reset();
    session_.reset();
    stream_.becomeReady();
    for (int i = 0; i < 5; ++i) {
        const std::vector<AudioSample> block = stream_.pull(441);
        if (soundingFrames(block) != 0 && failure_.isEmpty())
            reportFailure(QStringLiteral("sound heard after the window was destroyed"));
    }
    stream_.fail(StreamError::Lost);
    settle();
    QCoreApplication::processEvents();
    if (failure_.isEmpty() && messages_.count != shown)
        reportFailure(QStringLiteral("a message was shown after the window was destroyed"));
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const qulonglong n = value.toULongLong(&ok);
    return ok ? n : fallback;
}
} // namespace

class MonkeyTest : public QObject {
    Q_OBJECT
  private slots:
    void randomUseKeepsTheWindowConsistent();
    void startStopEndurance();
    void closeRightAfterALevelRestartSoundsNothing();
};

void MonkeyTest::randomUseKeepsTheWindowConsistent() {
    std::vector<std::uint64_t> seeds;
    if (qEnvironmentVariableIsSet("PELMORA_MONKEY_SEED")) {
        seeds.push_back(envNumber("PELMORA_MONKEY_SEED", 1));
    } else {
        for (std::uint64_t s = 1; s <= envNumber("PELMORA_MONKEY_SEEDS", kDefaultSeeds); ++s)
            seeds.push_back(s);
    }
    QElapsedTimer clock;
    clock.start();
    Monkey::Stats stats;
    for (std::uint64_t seed : seeds) {
        Monkey monkey(seed, kActionsPerSeed);
        const QString failure = monkey.run();
        if (!failure.isEmpty()) QFAIL(qPrintable(failure));
        monkey.addTo(stats);
    }
    qInfo("monkey: %zu seeds, %lld actions (%lld while message boxes were up), %lld playbacks handed over, "
          "%lld sequence requests, %lld messages, %lld windows closed mid-run (shortest run %d actions), %lld level "
          "checks while a tone sounded, %lld s of sound, %lld ms",
          seeds.size(), stats.actions, stats.nested, stats.handovers, stats.sequences, stats.messages,
          stats.closedEarly, stats.shortest, stats.restarts, stats.soundMs / 1000, clock.elapsed());
}

// Start and stop through the window over and over, each heard and reported: the caption following, nothing
// heard after each stop, nothing left behind.
void MonkeyTest::startStopEndurance() {
    constexpr int kCycles = 10000;
    const int rssStart = static_cast<int>(rssKb());
    WindowUnderTest t;
    MainWindow& form = *t.form;
    int rssWarm = 0;
    int dtmf = 0;
    for (int i = 0; i < kCycles; ++i) {
        switch (i % 3) {
        case 0:
            form.playFreeTone();
            break;
        case 1:
            form.playCtcss(1 + i % 50);
            break;
        default:
            form.playDtmfKey(1 + i % 16);
            ++dtmf;
            break;
        }
        const bool heard = soundingFrames(play(*t.fakes, 10)) > 0;
        QCOMPARE(controlsOf(form).startButton->text(), QStringLiteral("&STOP"));
        form.toggle();
        const bool heardAfter = soundingFrames(play(*t.fakes, 10)) > 0;
        if (!heard || heardAfter || form.session().busy())
            QFAIL(qPrintable(QStringLiteral("cycle %1: heard %2, heard after the stop %3").arg(i).arg(heard).arg(heardAfter)));
        if (i == 99) rssWarm = static_cast<int>(rssKb());
    }
    const int rssEnd = static_cast<int>(rssKb());
    QCOMPARE(t.fakes->messages.shown, QStringList());
    QCOMPARE(controlsOf(form).recorderEdit->text().size(), dtmf);
    QCOMPARE(controlsOf(form).startButton->text(), QStringLiteral("&Start"));
    qInfo("endurance: %d start/stop cycles; VmRSS %d KiB at start, %d KiB after 100 cycles, %d KiB after %d",
          kCycles, rssStart, rssWarm, rssEnd, kCycles);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer holds freed blocks back, so the figures grow there
    QVERIFY2(rssEnd - rssWarm < 32 * 1024, "memory grows with every start and stop");
#endif
}

// The window closed right after a level check has handed the engine the tone begun anew: neither the
// restarted tone nor anything else is heard afterwards.
void MonkeyTest::closeRightAfterALevelRestartSoundsNothing() {
    QTemporaryDir dir;
    WindowUnderTest t;
    MainWindow& form = *t.form;
    form.settingsDir = dir.path();
    form.playBurst();
    QVERIFY(soundingFrames(play(*t.fakes, 20)) > 0);
    controlsOf(form).leftLevelSlider->setValue(12);
    form.session().applyLevels();
    form.close();
    QVERIFY(form.session().closing());
    QCOMPARE(soundingFrames(play(*t.fakes, 100)), 0);
    QVERIFY(!form.session().busy());
    QVERIFY(!form.session().playing());
}

QTEST_MAIN(MonkeyTest)
#include "MonkeyTest.moc"
