// A seeded random user against the real window, with a scripted sound device that opens late, fails,
// completes chunks in bursts and vanishes, and millisecond timers that elapse when the monkey says.
// It acts also from inside every wait that serves events (the stop wait, the sequence player, the close,
// message boxes), and after every action the window must hold together. Time is the monkey's own: it
// moves only when a timer elapses or the monkey lets time pass, and a timed tone must be over within one
// timer period of its end, level changes and their restarts notwithstanding. A failing seed is printed;
// PELMORA_MONKEY_SEED=N replays that seed alone, PELMORA_MONKEY_SEEDS=K runs seeds 1..K, and
// PELMORA_MONKEY_TRACE=1 prints every action.
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowControls.h"
#include "ToneDriving.h"
#include "../support/ProcessFigures.h"
#include "app/SpinEdit.h"
#include "timer/PrecisionTimer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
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
constexpr int kDefaultSeeds = 30;    // 40 to 50 s on a shared 2-core machine (1.3 to 1.7 s a seed)
constexpr int kMaxDepth = 5;         // actions taken inside the waits of actions
constexpr int kSoftTickCap = 4000;   // turns of waits within one outer action before the monkey unwinds
constexpr int kHardTickCap = 200000; // turns after which a wait that still does not end is a hang
// Timers due within one period of each other elapse in either order, so one may elapse up to a period
// late; so may a tone end.
constexpr int kTimerPeriodMs = 10;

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

// The sound device as the engine meets it, with a record of what it may expect: a scripted device
// underneath, every notification passing through here on its way to the engine. Calls the engine
// makes out of turn (a write to a closed device, a second close) and notifications that would reach
// a destroyed window are noted instead of passed on.
class WatchedDevice final : public AudioOutputDevice, public AudioOutputClient {
  public:
    FakeAudioOutput fake;
    QStringList faults;
    bool isOpen = false;      // from a successful open until its Close has been delivered
    bool openPending = false; // the Open of this playback is held back
    bool closeRequested = false;
    bool lost = false;
    int writes = 0;                // chunks queued in this playback
    bool windowGone = false;      // the window has been destroyed
    int notesAfterDestroy = 0;   // notifications that arrived after that
    std::function<void()> onOpen; // a playback has begun: the device opened

    std::uint32_t open(const PcmFormat& format, AudioOutputClient* client, EdgeNs startAt) override {
        if (isOpen) faults << QStringLiteral("a second device opened while one is open");
        engine_ = client;
        const std::uint32_t result = fake.open(format, this, startAt);
        if (result != kDeviceOk) return result;
        isOpen = true;
        openPending = !fake.autoOpen;
        closeRequested = lost = false;
        writes = 0;
        if (onOpen) onOpen();
        return result;
    }
    void prepare(ChunkHeader* h) override {
        use("prepare", [&] { fake.prepare(h); });
    }
    void write(ChunkHeader* h) override {
        use("write", [&] { fake.write(h); });
        ++writes;
    }
    void reset(EdgeNs stopAt) override {
        use("reset", [&] { fake.reset(stopAt); });
    }
    void unprepare(ChunkHeader* h) override {
        use("unprepare", [&] { fake.unprepare(h); });
    }
    void close() override {
        use("close", [&] {
            // A device reports Open before anything else of a playback, also when it closes at once.
            if (openPending) deliverPendingOpen();
            closeRequested = true;
            fake.close();
        });
    }

    void deliverPendingOpen() {
        openPending = false;
        fake.deliverOpen();
    }
    bool lose() {
        if (!isOpen || closeRequested || lost) return false;
        lost = true;
        fake.loseDevice(kDeviceErrorNoDriver);
        return true;
    }

    // AudioOutputClient: the device's notifications on their way to the engine.
    void deviceOpened() override {
        if (gone()) return;
        engine_->deviceOpened();
    }
    void chunkPlayed(ChunkHeader* header) override {
        if (gone()) return;
        engine_->chunkPlayed(header);
    }
    void deviceClosed() override {
        if (gone()) return;
        isOpen = false;
        engine_->deviceClosed();
    }
    void deviceLost(std::uint32_t code) override {
        if (gone()) return;
        engine_->deviceLost(code);
    }

  private:
    template <typename F> void use(const char* what, F f) {
        if (!isOpen || closeRequested)
            faults << QStringLiteral("%1 on a device that is %2")
                          .arg(QLatin1String(what), QLatin1String(isOpen ? "closing" : "closed"));
        f();
    }
    bool gone() {
        if (windowGone) ++notesAfterDestroy;
        return windowGone;
    }
    AudioOutputClient* engine_ = nullptr;
};

// Message boxes that answer at random and, like a modal box, serve events while they are up.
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

// The session with a note of who appends to the recorder and whether the sequence player runs.
class MonkeySession final : public ToneSession {
  public:
    using ToneSession::ToneSession;
    int recording = 0;
    int players = 0;
    int sequences = 0; // times the player was asked to play
    // Who is at work, innermost last: the level check (whose restart reopens the device) or Start.
    enum class Caller { LevelCheck, Start };
    std::vector<Caller> callers;
    int restarts = 0;         // level checks made while a tone played
    int lengthsInRestart = 0; // tone lengths that elapsed while a level check's restart waited
    int inLength = 0;         // tone-length handlers under way
    // The tone length elapsed and Start refused its click.
    std::function<void()> onRefusedLength;
    void toggle() override {
        callers.push_back(Caller::Start);
        ToneSession::toggle();
        callers.pop_back();
    }
    void applyLevels() override {
        restarts += output().playing;
        callers.push_back(Caller::LevelCheck);
        ToneSession::applyLevels();
        callers.pop_back();
    }
    void toneLengthElapsed() override {
        if (!callers.empty() && callers.back() == Caller::LevelCheck && output().stopping())
            ++lengthsInRestart;
        // Start refuses every click during a spacing, with no channel on, or with no free-tone text; the
        // length's click too, so a tone then plays on past its length by design.
        if (spacingTimer()->enabled() ||
            (singleTone().kind == ToneSelection::Kind::FreeTone && freeToneText().isEmpty()) ||
            (!leftOn() && !rightOn())) {
            if (onRefusedLength) onRefusedLength();
        }
        ++inLength;
        ToneSession::toneLengthElapsed();
        --inLength;
    }
    void recordKey(int keyIndex) override {
        ++recording;
        ToneSession::recordKey(keyIndex);
        --recording;
    }
    void playSequence() override {
        ++players;
        ++sequences;
        ToneSession::playSequence();
        --players;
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
        long long actions = 0, nested = 0, opens = 0, sequences = 0, messages = 0, closedEarly = 0;
        long long restarts = 0, lengthsInRestart = 0, fakeMs = 0;
        int shortest = kActionsPerSeed;
    };
    void addTo(Stats& s) const {
        s.actions += actions_;
        s.nested += nested_;
        s.opens += opens_;
        s.sequences += sequences_;
        s.messages += messages_.count;
        s.closedEarly += actions_ < budget_;
        s.restarts += restarts_;
        s.lengthsInRestart += lengthsInRestart_;
        s.fakeMs += fakeMs_;
        s.shortest = std::min(s.shortest, actions_);
    }

  private:
    void act();
    void tick();
    void unwind();
    void check(const char* where);
    void reportFailure(const QString& what);
    void note(const char* what, int arg = 0);
    void closeWindow();
    void afterDestroy();

    // Actions.
    void clickHandler();
    void clickWidget();
    void typeInto();
    void pasteInto();
    void pressKey();
    void moveLevel();
    void toggleChannel();
    void setSpinText();
    void fireTimer();
    void passTime();
    void letNextElapse();
    void driveDevice();
    void serveEvents();
    void moveFocus();
    QLineEdit* randomEdit(bool usableOnly);

    const std::uint64_t seed_;
    const int budget_;
    Rng rng_;
    QTemporaryDir dir_;
    WatchedDevice device_;
    FakeTimerService timers_;
    ModalMessages messages_;
    FakeSoundCards soundCards_;
    std::unique_ptr<MonkeySession> session_;
    std::unique_ptr<MonkeyWindow> form_;
    // One ticker per depth: Qt does not fire a timer again inside its own handler, so each level of
    // nested waits has a ticker of its own.
    std::array<std::unique_ptr<QTimer>, kMaxDepth + 1> tickers_;
    int actions_ = 0;
    int nested_ = 0; // actions taken inside a wait
    int opens_ = 0;
    int sequences_ = 0;
    int depth_ = 0;
    int ticks_ = 0; // turns of waits since the last outer action began
    int stepBegan_ = 0;
    int closeAt_ = -1;
    int restarts_ = 0;
    int lengthsInRestart_ = 0;
    std::int64_t fakeMs_ = 0;
    // When the tone now playing is due to end, if it is timed: the due time of the length timer seen
    // running while it plays, kept across a level change's restart (which leaves the length running).
    std::optional<std::int64_t> toneDue_;
    // The tone now playing has no end by design: the length elapsed and Start refused its click, or the
    // tone started while the length's handler was under way, which switches the length off when done.
    bool toneEndless_ = false;
    bool ended_ = false;
    bool closeBegun_ = false; // the window's close has begun (by any way)
    bool windowClosed_ = false;
    int opensAtClose_ = 0;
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
    session_ = std::make_unique<MonkeySession>(SessionServices{device_, timers_, messages_});
    form_ = std::make_unique<MonkeyWindow>(WindowServices{*session_, messages_, soundCards_});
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
        for (int i = 1 + rng_.below(4); i > 0; --i)
            QCoreApplication::processEvents();
    };
    recorderText_ = controlsOf(f).recorderEdit->text();
    // The text is read from the edit: after a change made inside textEdited (the input limit), Qt still emits
    // textChanged with the text as it was before that change.
    QObject::connect(controlsOf(f).recorderEdit, &QLineEdit::textChanged, &f, [this] {
        if (!form_) return;
        const QString now = controlsOf(form_).recorderEdit->text();
        const QString before = std::exchange(recorderText_, now);
        if (session_->recording > 0 || editingRecorder_) return;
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

    // A playback opened by a level change's restart goes on with the tone it restarted; any other is a
    // new tone, timed or not as the length timer will show.
    device_.onOpen = [this] {
        if (!form_) return;
        if (!session_->callers.empty() && session_->callers.back() == MonkeySession::Caller::LevelCheck) return;
        toneDue_.reset();
        toneEndless_ = session_->inLength > 0;
    };
    session_->onRefusedLength = [this] { toneEndless_ = true; };
    f.onClose = [this] {
        note("close begins");
        if (!closeBegun_) opensAtClose_ = device_.fake.opens;
        closeBegun_ = true;
    };
    if (rng_.oneIn(3)) closeAt_ = rng_.below(budget_);
    for (int d = 1; d <= kMaxDepth; ++d) {
        tickers_[std::size_t(d)] = std::make_unique<QTimer>();
        QObject::connect(tickers_[std::size_t(d)].get(), &QTimer::timeout, [this, d] {
            if (depth_ == d) tick();
        });
        tickers_[std::size_t(d)]->start(0);
    }

    while (!ended_ && actions_ < budget_) {
        ticks_ = 0;
        stepBegan_ = actions_ + 1;
        act();
    }
    // The window closes at the end, from the top; its waits are served by the monkey unwinding.
    ended_ = true;
    ticks_ = 0;
    ++depth_;
    if (!windowClosed_) closeWindow();
    --depth_;
    for (auto& ticker : tickers_)
        if (ticker) ticker->stop();
    check("after the close");
    afterDestroy();
    return failure_;
}

void Monkey::note(const char* what, int arg) {
    Entry& last = log_[std::size_t((logged_ + int(log_.size()) - 1) % int(log_.size()))];
    if (logged_ > 0 && last.what == what && last.action == actions_ && last.depth == depth_ &&
        last.arg == arg) {
        ++last.repeats; // a wait turning over
        return;
    }
    log_[std::size_t(logged_++ % int(log_.size()))] = Entry{actions_, depth_, what, arg, 1};
    static const bool trace = qEnvironmentVariableIsSet("PELMORA_MONKEY_TRACE");
    if (trace)
        qInfo("#%d %s %s(%d) closing=%d playing=%d closed=%d open=%d opens=%d", actions_,
              qPrintable(QString(depth_, u'>')), what, arg, form_->session().closing(), form_->session().output().playing,
              form_->session().output().deviceIdle, device_.isOpen, device_.fake.opens);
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

void Monkey::tick() {
    if (++ticks_ > kHardTickCap) {
        reportFailure(QStringLiteral("a wait inside action %1 does not end").arg(stepBegan_));
        qFatal("%s", qPrintable(failure_));
    }
    if (ended_ || actions_ >= budget_ || depth_ >= kMaxDepth || ticks_ > kSoftTickCap)
        unwind();
    else
        act();
}

// Only what lets the waits end: the sequence stopped, a held-back open delivered, the earliest timer.
void Monkey::unwind() {
    if (!form_->session().keysLeft().isEmpty()) {
        note("unwind: stop sequence");
        form_->stopSequence();
    } else if (device_.openPending) {
        note("unwind: deliver open");
        device_.deliverPendingOpen();
    } else if (!timers_.pending().empty()) {
        note("unwind: fire timer");
        letNextElapse();
    } else {
        note("unwind: complete");
        // Events the fake posted before the event being handled now are not served by a nested loop
        // of the glib dispatcher until something new is posted: deliver them by hand.
        if (!device_.fake.completeOne()) settle();
    }
    check("unwinding");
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
        else if (r < 66)
            fireTimer();
        else if (r < 84)
            driveDevice();
        else if (r < 96)
            serveEvents();
        else
            moveFocus();
    }
    check("after an action");
    --depth_;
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
    // Sometimes the level check's second is over at once: its restart then meets whatever the monkey
    // does inside the restart's stop wait (a timer elapsing, Start, ...).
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

void Monkey::fireTimer() {
    if (timers_.pending().empty() || rng_.oneIn(4)) {
        passTime();
        return;
    }
    letNextElapse();
    if (rng_.oneIn(2)) settle();
}

// The clock moves on by a step, or only as far as the next timer, which then elapses.
void Monkey::passTime() {
    static const std::array<int, 6> steps = {1, 5, kTimerPeriodMs, 50, 300, 2000};
    const int step = rng_.pick(steps);
    note("time passes", step);
    settle(); // the clock moves on only once what the UI thread has been handed is served
    const std::int64_t until = timers_.now() + step;
    for (const FakeTimerService::Event& e : timers_.pending()) {
        if (e.dueMs <= until) {
            letNextElapse();
            return;
        }
    }
    timers_.setNow(until);
}

// The next timer elapses: one of those due within a period of the earliest. Before the clock moves on,
// everything the UI thread has been handed is served, so a timer that elapsed earlier has had its
// handler run (or been dropped) by then.
void Monkey::letNextElapse() {
    for (bool served = false;; served = true) {
        const std::vector<FakeTimerService::Event>& pending = timers_.pending();
        if (pending.empty()) return;
        std::int64_t earliest = pending.front().dueMs;
        for (const FakeTimerService::Event& e : pending)
            earliest = std::min(earliest, e.dueMs);
        std::vector<const FakeTimerService::Event*> soonest;
        for (const FakeTimerService::Event& e : pending)
            if (e.dueMs <= earliest + kTimerPeriodMs) soonest.push_back(&e);
        const FakeTimerService::Event& next = *soonest[std::size_t(rng_.below(int(soonest.size())))];
        if (next.dueMs > timers_.now() && !served) {
            settle(); // may set or kill events: choose again
            continue;
        }
        const std::uint32_t id = next.id;
        timers_.setNow(std::max(timers_.now(), next.dueMs));
        note("fire", int(id));
        timers_.fire(id);
        return;
    }
}

void Monkey::driveDevice() {
    FakeAudioOutput& fake = device_.fake;
    const int which = rng_.below(10);
    note("device", which);
    switch (which) {
    case 0:
    case 1:
    case 2:
        for (int i = 1 + rng_.below(3); i > 0; --i)
            fake.completeOne();
        break;
    case 3:
        fake.autoOpen = !rng_.oneIn(3);
        break;
    case 4:
    case 5:
        if (device_.openPending) device_.deliverPendingOpen();
        break;
    case 6: {
        static const std::array<std::uint32_t, 8> codes = {1, 2, 4, 6, 32, 77, 0xFFFFFFFFu, 0};
        fake.openResult = rng_.oneIn(3) ? rng_.pick(codes) : kDeviceOk;
        break;
    }
    case 7:
        if (rng_.oneIn(3)) device_.lose();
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
        QCoreApplication::processEvents(); // the monkey's own turn comes round inside too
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
    if (!failure_.isEmpty()) return;
    MonkeyWindow& f = *form_;
    const ToneOutput& e = f.session().output();
    const FakeAudioOutput& fake = device_.fake;
    auto fail = [&](const QString& what) { reportFailure(what + QStringLiteral(" (") + QLatin1String(where) + u')'); };
    if (!device_.faults.isEmpty()) return fail(device_.faults.front());
    if (fake.mostOpenAtOnce > 1 || fake.openNow < 0 || fake.openNow > 1)
        return fail(QStringLiteral("devices open: %1 now, %2 at once")
                        .arg(fake.openNow)
                        .arg(fake.mostOpenAtOnce));
    const int queued = e.chunksWritten - e.chunksPlayed;
    if (queued < 0 || queued > 2)
        return fail(QStringLiteral("written %1, played %2").arg(e.chunksWritten).arg(e.chunksPlayed));
    if (e.playing && e.deviceIdle) return fail(QStringLiteral("a tone plays on a closed device"));
    if (e.playing && !toneEndless_ && f.session().toneLengthTimer()->enabled()) {
        if (const FakeTimerService::Event* length = timers_.find(f.session().toneLengthTimer()->eventId()))
            toneDue_ = std::min(toneDue_.value_or(length->dueMs), length->dueMs);
    }
    if (e.playing && !toneEndless_ && toneDue_ && timers_.now() > *toneDue_ + kTimerPeriodMs)
        return fail(QStringLiteral("a tone due to end at %1 ms still plays at %2 ms")
                        .arg(*toneDue_)
                        .arg(timers_.now()));
    if (e.deviceIdle != !device_.isOpen || e.deviceOpen != device_.isOpen)
        return fail(QStringLiteral("engine closed=%1 handle=%2, device open=%3")
                        .arg(e.deviceIdle)
                        .arg(e.deviceOpen)
                        .arg(device_.isOpen));
    // "&STOP" from the chunks queued after the device reported open until it reported its close.
    const bool stop = device_.isOpen && device_.writes > 0;
    if (controlsOf(f).startButton->text() != (stop ? QStringLiteral("&STOP") : QStringLiteral("&Start")))
        return fail(QStringLiteral("caption %1 with %2 chunks written, device open %3")
                        .arg(controlsOf(f).startButton->text())
                        .arg(device_.writes)
                        .arg(device_.isOpen));
    if (controlsOf(f).ledOnImage->isHidden() == stop || controlsOf(f).ledOffImage->isHidden() != stop)
        return fail(QStringLiteral("LED pictures do not follow the caption"));
    if (controlsOf(f).freeToneEdit->isEnabled() == device_.isOpen)
        return fail(QStringLiteral("free-tone edit enabled while the device is open"));
    if (closeBegun_ && fake.opens != opensAtClose_)
        return fail(QStringLiteral("the device was opened after the window began to close"));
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
    if (session_->players == 0 && (!controlsOf(f).stopSequenceButton->isHidden() || controlsOf(f).playSequenceButton->isHidden() ||
                           !controlsOf(f).playSequenceButton->isEnabled() || !controlsOf(f).startButton->isEnabled() ||
                           !controlsOf(f).toneLengthEdit->isEnabled() || !controlsOf(f).spacingEdit->isEnabled()))
        return fail(QStringLiteral("controls left locked with no sequence playing"));
}

// The window goes; nothing may reach it afterwards, whatever the device and the timers still hold.
void Monkey::afterDestroy() {
    opens_ = device_.fake.opens;
    sequences_ = session_->sequences;
    restarts_ = session_->restarts;
    lengthsInRestart_ = session_->lengthsInRestart;
    fakeMs_ = timers_.now();
    const std::size_t calls = device_.fake.calls.size();
    const int shown = messages_.count;
    const int events = timers_.setEventCalls();
    device_.windowGone = true;
    form_.reset();
    session_.reset(); // the program ends with its window
    if (device_.openPending) device_.deliverPendingOpen();
    while (device_.fake.completeOne()) {
    }
    device_.lose();
    settle();
    while (!timers_.pending().empty())
        timers_.fire(timers_.pending().front().id);
    settle();
    QCoreApplication::processEvents();
    if (!failure_.isEmpty()) return;
    if (device_.isOpen)
        return reportFailure(QStringLiteral("the device is still open after the window was destroyed"));
    if (device_.notesAfterDestroy != 0)
        return reportFailure(QStringLiteral("%1 device notifications were left for the destroyed window")
                        .arg(device_.notesAfterDestroy));
    if (device_.fake.calls.size() != calls || messages_.count != shown || timers_.setEventCalls() != events)
        return reportFailure(QStringLiteral("something ran after the window was destroyed"));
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
    void closeDuringALevelRestartStartsNothing();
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
    qInfo("monkey: %zu seeds, %lld actions (%lld inside waits), %lld device opens, %lld sequence requests, "
          "%lld messages, %lld windows closed mid-run (shortest run %d actions), %lld level checks while a "
          "tone played (%lld tone lengths elapsed inside a restart's stop wait), %lld s of fake time, %lld ms",
          seeds.size(), stats.actions, stats.nested, stats.opens, stats.sequences, stats.messages,
          stats.closedEarly, stats.shortest, stats.restarts, stats.lengthsInRestart, stats.fakeMs / 1000,
          clock.elapsed());
}

// Start and stop through the window over and over, every notification delivered: the same calls
// each time, the counters back in step, nothing left behind.
void MonkeyTest::startStopEndurance() {
    constexpr int kCycles = 10000;
    const int rssStart = static_cast<int>(rssKb());
    WindowUnderTest t;
    MainWindow& form = *t.form;
    FakeAudioOutput& device = t.fakes->device;
    const std::vector<std::string> cycle = {"open",  "prepare", "write",     "prepare",   "write", "write",
                                            "reset", "reset",   "unprepare", "unprepare", "close"};
    int rssWarm = 0;
    int dtmf = 0;
    for (int i = 0; i < kCycles; ++i) {
        device.calls.clear();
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
        settle();
        device.completeOne(); // one chunk has played and is queued again
        settle();
        QCOMPARE(controlsOf(form).startButton->text(), QStringLiteral("&STOP"));
        form.toggle();
        QVERIFY(device.calls == cycle);
        QCOMPARE(form.session().output().chunksWritten, 3);
        QCOMPARE(form.session().output().chunksPlayed, 3);
        QVERIFY(form.session().output().deviceIdle && !form.session().output().playing && device.openNow == 0);
        if (i == 99) rssWarm = static_cast<int>(rssKb());
    }
    const int rssEnd = static_cast<int>(rssKb());
    QCOMPARE(device.opens, kCycles);
    QCOMPARE(device.mostOpenAtOnce, 1);
    QCOMPARE(t.fakes->messages.shown, QStringList());
    QVERIFY(t.fakes->timers.pending().empty()); // every length timer was switched off by its stop
    QCOMPARE(controlsOf(form).recorderEdit->text().size(), dtmf);
    QCOMPARE(controlsOf(form).startButton->text(), QStringLiteral("&Start"));
    qInfo("endurance: %d start/stop cycles; VmRSS %d KiB at start, %d KiB after 100 cycles, %d KiB after %d",
          kCycles, rssStart, rssWarm, rssEnd, kCycles);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer holds freed blocks back, so the figures grow there
    QVERIFY2(rssEnd - rssWarm < 32 * 1024, "memory grows with every start and stop");
#endif
}

// Closing the window while a level change restarts the tone (the restart waits for the device to
// close) must not let the restart open the device again after the close.
void MonkeyTest::closeDuringALevelRestartStartsNothing() {
    QTemporaryDir dir;
    WindowUnderTest t;
    MainWindow& form = *t.form;
    form.settingsDir = dir.path();
    form.playBurst();
    settle();
    QVERIFY(t.fakes->device.isOpen);
    controlsOf(form).leftLevelSlider->setValue(12);
    QTimer closer; // a timer, so that the restart's stop wait serves it
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, &form, [&form] { form.close(); });
    closer.start(0);
    form.session().applyLevels();
    settle();
    QVERIFY(form.session().closing());
    QCOMPARE(t.fakes->device.opens, 1);
    QVERIFY(!t.fakes->device.isOpen && !form.session().output().playing && form.session().output().deviceIdle);
}

QTEST_MAIN(MonkeyTest)
#include "MonkeyTest.moc"
