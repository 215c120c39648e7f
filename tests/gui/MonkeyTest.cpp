// A seeded random user against the real window, with a scripted sound device that opens late, fails,
// completes chunks in bursts and vanishes, and millisecond timers that elapse when the monkey says.
// It acts also from inside every wait that serves events (the stop wait, the sequence player, the close,
// message boxes), and after every action the window must hold together. Time is the monkey's own: it
// moves only when a timer elapses or the monkey lets time pass, and a timed tone must be over within one
// timer period of its end, level changes and their restarts notwithstanding. A failing seed is printed;
// PELMORA_MONKEY_SEED=N replays that seed alone, PELMORA_MONKEY_SEEDS=K runs seeds 1..K, and
// PELMORA_MONKEY_TRACE=1 prints every action.
#include "FormFixture.h"
#include "ToneDriving.h"
#include "../support/ProcessFigures.h"
#include "app/SpinEdit.h"
#include "timer/MMTimer.h"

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

bool IsKeyChar(QChar c) {
    return kKeyChars.contains(c);
}

QString KeysOf(const QString& text) {
    QString keys;
    for (QChar c : text)
        if (IsKeyChar(c)) keys += c;
    return keys;
}

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    int Below(int n) { return static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
    template <typename T, std::size_t N> T Pick(const std::array<T, N>& a) { return a[Below(int(N))]; }

  private:
    std::mt19937_64 g_;
};

// One character of what a user might type or paste: mostly key characters, and anything else too
// (control characters, lone and paired surrogates, look-alike digits).
QString RandomChar(Rng& r) {
    static const std::array<char16_t, 16> tricky = {0,      u'\t',  u'\n',  u'\r',  0x00E9, 0x0661,
                                                    0xFF10, 0xFF21, 0x200B, 0x202E, 0x0301, 0xFFFF,
                                                    0xFEFF, 0x00A0, 0x2212, 0x0660};
    switch (r.Below(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
        return QString(kKeyChars[r.Below(int(kKeyChars.size()))]);
    case 4:
        return QString(QChar(char16_t(0x20 + r.Below(0x5F))));
    case 5:
        return QString(QChar(r.Pick(tricky)));
    case 6:
        return QString(QChar(char16_t(0xD800 + r.Below(0x800)))); // a lone surrogate
    case 7: {
        const char32_t c = char32_t(0x10000 + r.Below(0x100000));
        return QString::fromUcs4(&c, 1);
    }
    case 8:
        return QString(QChar(char16_t(0x80 + r.Below(0xD800 - 0x80))));
    default:
        return QString(QChar(QStringLiteral("-+.eE$x ").at(r.Below(8))));
    }
}

QString RandomText(Rng& r) {
    int length = r.Below(12);
    if (r.OneIn(15)) length = 50 + r.Below(600);
    if (r.OneIn(60)) length = 10000;
    QString text;
    text.reserve(length + 1);
    while (text.size() < length)
        text += RandomChar(r);
    return text;
}

// The sound device as the engine meets it, with a record of what it may expect: a scripted device
// underneath, every notification passing through here on its way to the engine. Calls the engine
// makes out of turn (a write to a closed device, a second close) and notifications that would reach
// a destroyed window are noted instead of passed on.
class WatchedDevice final : public WaveOutDevice, public WaveOutClient {
  public:
    FakeWaveOut fake;
    QStringList faults;
    bool is_open = false;      // from a successful open until its Close has been delivered
    bool open_pending = false; // the Open of this playback is held back
    bool close_requested = false;
    bool lost = false;
    int writes = 0;                // chunks queued in this playback
    bool window_gone = false;      // the window has been destroyed
    int notes_after_destroy = 0;   // notifications that arrived after that
    std::function<void()> on_open; // a playback has begun: the device opened

    std::uint32_t open(const WaveFormat& format, WaveOutClient* client) override {
        if (is_open) faults << QStringLiteral("a second device opened while one is open");
        engine_ = client;
        const std::uint32_t result = fake.open(format, this);
        if (result != kWaveOk) return result;
        is_open = true;
        open_pending = !fake.auto_open;
        close_requested = lost = false;
        writes = 0;
        if (on_open) on_open();
        return result;
    }
    void prepare(WaveHeader* h) override {
        Use("prepare", [&] { fake.prepare(h); });
    }
    void write(WaveHeader* h) override {
        Use("write", [&] { fake.write(h); });
        ++writes;
    }
    void reset() override {
        Use("reset", [&] { fake.reset(); });
    }
    void unprepare(WaveHeader* h) override {
        Use("unprepare", [&] { fake.unprepare(h); });
    }
    void close() override {
        Use("close", [&] {
            // A device reports Open before anything else of a playback, also when it closes at once.
            if (open_pending) DeliverPendingOpen();
            close_requested = true;
            fake.close();
        });
    }

    void DeliverPendingOpen() {
        open_pending = false;
        fake.DeliverOpen();
    }
    bool Lose() {
        if (!is_open || close_requested || lost) return false;
        lost = true;
        fake.LoseDevice(kWaveErrorNoDriver);
        return true;
    }

    // WaveOutClient: the device's notifications on their way to the engine.
    void MMWomOpen() override {
        if (Gone()) return;
        engine_->MMWomOpen();
    }
    void MMWomDone(WaveHeader* header) override {
        if (Gone()) return;
        engine_->MMWomDone(header);
    }
    void MMWomClose() override {
        if (Gone()) return;
        is_open = false;
        engine_->MMWomClose();
    }
    void MMWomError(std::uint32_t code) override {
        if (Gone()) return;
        engine_->MMWomError(code);
    }

  private:
    template <typename F> void Use(const char* what, F f) {
        if (!is_open || close_requested)
            faults << QStringLiteral("%1 on a device that is %2")
                          .arg(QLatin1String(what), QLatin1String(is_open ? "closing" : "closed"));
        f();
    }
    bool Gone() {
        if (window_gone) ++notes_after_destroy;
        return window_gone;
    }
    WaveOutClient* engine_ = nullptr;
};

// Message boxes that answer at random and, like a modal box, serve events while they are up.
class ModalMessages final : public RecordingMessages {
  public:
    std::function<void()> while_shown;
    std::function<bool()> answer;
    int count = 0;
    void Warning(const QString& text) override {
        Show([&] { RecordingMessages::Warning(text); });
    }
    void Error(const QString& text) override {
        Show([&] { RecordingMessages::Error(text); });
    }
    void Plain(const QString& text) override {
        Show([&] { RecordingMessages::Plain(text); });
    }
    bool Confirm(const QString& text) override {
        answer_yes = answer ? answer() : true;
        Show([&] { RecordingMessages::Confirm(text); });
        return answer_yes;
    }

  private:
    template <typename F> void Show(F record) {
        ++count;
        if (shown.size() > 50) shown.clear();
        record();
        if (while_shown) while_shown();
    }
};

// The window with a note of who appends to the recorder and whether the sequence player runs.
class MonkeyForm final : public TForm1 {
  public:
    using TForm1::TForm1;
    int recording = 0;
    int players = 0;
    int sequences = 0; // times the player was asked to play
    // Who is at work, innermost last: the level check (whose restart reopens the device) or Start.
    enum class Caller { LevelCheck, Start };
    std::vector<Caller> callers;
    int restarts = 0;           // level checks made while a tone played
    int lengths_in_restart = 0; // tone lengths that elapsed while a level check's restart waited
    int in_length = 0;          // tone-length handlers under way
    // The tone length elapsed and Start refused its click.
    std::function<void()> on_refused_length;
    void btnStartClick() override {
        callers.push_back(Caller::Start);
        TForm1::btnStartClick();
        callers.pop_back();
    }
    void Timer1Timer() override {
        restarts += engine.sweep_running;
        callers.push_back(Caller::LevelCheck);
        TForm1::Timer1Timer();
        callers.pop_back();
    }
    void MMTimerDureeTimer() override {
        if (!callers.empty() && callers.back() == Caller::LevelCheck && engine.stopping())
            ++lengths_in_restart;
        // Start refuses every click during a spacing, with no channel on, or with no free-tone text; the
        // length's click too, so a tone then plays on past its length by design.
        if (MMTimerSpacing->Enabled() || (TypeTone == 0 && edtF1->text().isEmpty()) ||
            (!chkLeft->isChecked() && !chkRight->isChecked())) {
            if (on_refused_length) on_refused_length();
        }
        ++in_length;
        TForm1::MMTimerDureeTimer();
        --in_length;
    }
    void RecordKey(int key_index) override {
        ++recording;
        TForm1::RecordKey(key_index);
        --recording;
    }
    // Every way of closing the window comes here first.
    std::function<void()> on_close;
    void closeEvent(QCloseEvent* event) override {
        if (on_close) on_close();
        TForm1::closeEvent(event);
    }
    void MenuReplaylastDTMFClick() override {
        ++players;
        ++sequences;
        TForm1::MenuReplaylastDTMFClick();
        --players;
    }
};

class Monkey {
  public:
    Monkey(std::uint64_t seed, int budget) : seed_(seed), budget_(budget), rng_(seed) {}

    // Empty when every check held; otherwise what failed, with the seed and the action.
    QString Run();
    int actions() const { return actions_; }

    // What a run went through, for the summary.
    struct Stats {
        long long actions = 0, nested = 0, opens = 0, sequences = 0, messages = 0, closed_early = 0;
        long long restarts = 0, lengths_in_restart = 0, fake_ms = 0;
        int shortest = kActionsPerSeed;
    };
    void AddTo(Stats& s) const {
        s.actions += actions_;
        s.nested += nested_;
        s.opens += opens_;
        s.sequences += sequences_;
        s.messages += messages_.count;
        s.closed_early += actions_ < budget_;
        s.restarts += restarts_;
        s.lengths_in_restart += lengths_in_restart_;
        s.fake_ms += fake_ms_;
        s.shortest = std::min(s.shortest, actions_);
    }

  private:
    void Act();
    void Tick();
    void Unwind();
    void Check(const char* where);
    void Fail(const QString& what);
    void Note(const char* what, int arg = 0);
    void CloseWindow();
    void AfterDestroy();

    // Actions.
    void ClickHandler();
    void ClickWidget();
    void TypeInto();
    void PasteInto();
    void PressKey();
    void MoveLevel();
    void ToggleChannel();
    void SetSpinText();
    void FireTimer();
    void PassTime();
    void LetNextElapse();
    void DriveDevice();
    void ServeEvents();
    void MoveFocus();
    QLineEdit* RandomEdit(bool usable_only);

    const std::uint64_t seed_;
    const int budget_;
    Rng rng_;
    QTemporaryDir dir_;
    WatchedDevice device_;
    FakeTimerService timers_;
    ModalMessages messages_;
    std::unique_ptr<MonkeyForm> form_;
    // One ticker per depth: Qt does not fire a timer again inside its own handler, so each level of
    // nested waits has a ticker of its own.
    std::array<std::unique_ptr<QTimer>, kMaxDepth + 1> tickers_;
    int actions_ = 0;
    int nested_ = 0; // actions taken inside a wait
    int opens_ = 0;
    int sequences_ = 0;
    int depth_ = 0;
    int ticks_ = 0; // turns of waits since the last outer action began
    int step_began_ = 0;
    int close_at_ = -1;
    int restarts_ = 0;
    int lengths_in_restart_ = 0;
    std::int64_t fake_ms_ = 0;
    // When the tone now playing is due to end, if it is timed: the due time of the length timer seen
    // running while it plays, kept across a level change's restart (which leaves the length running).
    std::optional<std::int64_t> tone_due_;
    // The tone now playing has no end by design: the length elapsed and Start refused its click, or the
    // tone started while the length's handler was under way, which switches the length off when done.
    bool tone_endless_ = false;
    bool ended_ = false;
    bool close_begun_ = false; // the window's close has begun (by any way)
    bool window_closed_ = false;
    int opens_at_close_ = 0;
    bool editing_recorder_ = false; // the monkey itself pastes into or sets the recorder
    QString recorder_text_;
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

QString Monkey::Run() {
    form_ = std::make_unique<MonkeyForm>(FormServices{device_, timers_, messages_});
    MonkeyForm& f = *form_;
    f.SettingsDir = dir_.path();
    f.Timer1->setInterval(24 * 3600 * 1000); // the level check runs when the monkey says, not by the clock
    f.show();
    f.activateWindow();
    if (!QTest::qWaitForWindowActive(&f))
        return QStringLiteral("seed %1: the window did not become active").arg(seed_);

    messages_.answer = [this] { return rng_.OneIn(2); };
    messages_.while_shown = [this] {
        if (ended_ || depth_ >= kMaxDepth || !rng_.OneIn(2)) return;
        for (int i = 1 + rng_.Below(4); i > 0; --i)
            QCoreApplication::processEvents();
    };
    recorder_text_ = f.EditDTMF->text();
    QObject::connect(f.EditDTMF, &QLineEdit::textChanged, &f, [this](const QString& now) {
        const QString before = std::exchange(recorder_text_, now);
        if (!form_ || form_->recording > 0 || editing_recorder_) return;
        // Anything else may only take characters away (Delete, clearing, a sequence's start).
        const qsizetype removed = before.size() - now.size();
        qsizetype p = 0;
        while (p < now.size() && now[p] == before[p])
            ++p;
        if (removed > 0 && QStringView(before).mid(p + removed) == QStringView(now).mid(p)) return;
        Fail(QStringLiteral("the recorder took typed text: \"%1\" became \"%2\"")
                 .arg(before.left(40), now.left(40)));
    });
    for (int n = 1; n <= TForm1::kPresetCount; ++n)
        QObject::connect(f.PresetEdits[n], &QLineEdit::textChanged, &f, [this, n] {
            if (!form_) return;
            const QString text = form_->PresetEdits[n]->text();
            if (KeysOf(text) != text)
                Fail(QStringLiteral("preset %1 holds \"%2\"").arg(n).arg(text.left(40)));
        });

    // A playback opened by a level change's restart goes on with the tone it restarted; any other is a
    // new tone, timed or not as the length timer will show.
    device_.on_open = [this] {
        if (!form_) return;
        if (!form_->callers.empty() && form_->callers.back() == MonkeyForm::Caller::LevelCheck) return;
        tone_due_.reset();
        tone_endless_ = form_->in_length > 0;
    };
    f.on_refused_length = [this] { tone_endless_ = true; };
    f.on_close = [this] {
        Note("close begins");
        if (!close_begun_) opens_at_close_ = device_.fake.opens;
        close_begun_ = true;
    };
    if (rng_.OneIn(3)) close_at_ = rng_.Below(budget_);
    for (int d = 1; d <= kMaxDepth; ++d) {
        tickers_[std::size_t(d)] = std::make_unique<QTimer>();
        QObject::connect(tickers_[std::size_t(d)].get(), &QTimer::timeout, [this, d] {
            if (depth_ == d) Tick();
        });
        tickers_[std::size_t(d)]->start(0);
    }

    while (!ended_ && actions_ < budget_) {
        ticks_ = 0;
        step_began_ = actions_ + 1;
        Act();
    }
    // The window closes at the end, from the top; its waits are served by the monkey unwinding.
    ended_ = true;
    ticks_ = 0;
    ++depth_;
    if (!window_closed_) CloseWindow();
    --depth_;
    for (auto& ticker : tickers_)
        if (ticker) ticker->stop();
    Check("after the close");
    AfterDestroy();
    return failure_;
}

void Monkey::Note(const char* what, int arg) {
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
              qPrintable(QString(depth_, u'>')), what, arg, form_->Closing(), form_->engine.sweep_running,
              form_->engine.closed, device_.is_open, device_.fake.opens);
}

void Monkey::Fail(const QString& what) {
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

void Monkey::Tick() {
    if (++ticks_ > kHardTickCap) {
        Fail(QStringLiteral("a wait inside action %1 does not end").arg(step_began_));
        qFatal("%s", qPrintable(failure_));
    }
    if (ended_ || actions_ >= budget_ || depth_ >= kMaxDepth || ticks_ > kSoftTickCap)
        Unwind();
    else
        Act();
}

// Only what lets the waits end: the sequence stopped, a held-back open delivered, the earliest timer.
void Monkey::Unwind() {
    if (!form_->SequenceText.isEmpty()) {
        Note("unwind: stop sequence");
        form_->BitBtnStopSequenceClick();
    } else if (device_.open_pending) {
        Note("unwind: deliver open");
        device_.DeliverPendingOpen();
    } else if (!timers_.Pending().empty()) {
        Note("unwind: fire timer");
        LetNextElapse();
    } else {
        Note("unwind: complete");
        // Events the fake posted before the event being handled now are not served by a nested loop
        // of the glib dispatcher until something new is posted: deliver them by hand.
        if (!device_.fake.CompleteOne()) Settle();
    }
    Check("unwinding");
}

void Monkey::Act() {
    ++actions_;
    nested_ += depth_ > 0;
    ++depth_;
    if (actions_ == close_at_) {
        CloseWindow();
    } else {
        const int r = rng_.Below(100);
        if (r < 14)
            ClickHandler();
        else if (r < 26)
            ClickWidget();
        else if (r < 34)
            TypeInto();
        else if (r < 38)
            PasteInto();
        else if (r < 44)
            PressKey();
        else if (r < 48)
            MoveLevel();
        else if (r < 51)
            ToggleChannel();
        else if (r < 55)
            SetSpinText();
        else if (r < 66)
            FireTimer();
        else if (r < 84)
            DriveDevice();
        else if (r < 96)
            ServeEvents();
        else
            MoveFocus();
    }
    Check("after an action");
    --depth_;
}

void Monkey::ClickHandler() {
    MonkeyForm& f = *form_;
    const int which = rng_.Below(22);
    Note("handler", which);
    switch (which) {
    case 0:
    case 1:
    case 2:
        f.btnStartClick();
        break;
    case 3:
        f.ButtonToneClick();
        break;
    case 4:
        f.ButtonTone1750Click();
        break;
    case 5:
    case 6:
    case 7:
        f.KeypadClick(1 + rng_.Below(16));
        break;
    case 8:
    case 9:
        f.CtcssClick(1 + rng_.Below(50));
        break;
    case 10:
    case 11:
        f.MenuReplaylastDTMFClick();
        break;
    case 12:
        f.MenuClearLastSequenceClick();
        break;
    case 13:
        f.MenuPresetDTMFClick();
        break;
    case 14:
        f.BitBtnCloseDTMFClick();
        break;
    case 15:
    case 16:
        f.BitBtnStopSequenceClick();
        break;
    case 17:
        f.BitBtnStartSequenceMouseDown(Qt::RightButton, Qt::NoModifier, QPoint());
        break;
    case 18:
        f.PresetChecks[1 + rng_.Below(10)]->setChecked(rng_.OneIn(2));
        break;
    case 19:
        if (f.Timer1->isActive()) f.Timer1Timer(); // the level check's second is over
        break;
    case 20:
        if (rng_.OneIn(20)) f.SessionEnding();
        break;
    default:
        f.edtF1->setText(rng_.OneIn(2) ? QStringLiteral("1000") : RandomText(rng_));
        break;
    }
}

// A real mouse click on a control that the user can reach.
void Monkey::ClickWidget() {
    QList<QWidget*> reachable;
    for (QAbstractButton* b : form_->findChildren<QAbstractButton*>())
        if (b != form_->btnExit && b->isVisible() && b->isEnabled()) reachable << b;
    for (QSlider* s : {form_->tkbLeftLevel, form_->tkbRightLevel})
        reachable << s;
    QWidget* target = reachable[rng_.Below(int(reachable.size()))];
    const bool sequence = target == form_->BitBtnStartSequence || target == form_->BitBtnStopSequence;
    const Qt::MouseButton button =
        sequence && rng_.OneIn(3) ? (rng_.OneIn(2) ? Qt::RightButton : Qt::MiddleButton) : Qt::LeftButton;
    const QPoint pos(1 + rng_.Below(std::max(1, target->width() - 2)),
                     1 + rng_.Below(std::max(1, target->height() - 2)));
    Note("mouse", int(reachable.indexOf(target)));
    if (rng_.OneIn(10))
        QTest::mouseDClick(target, button, Qt::NoModifier, pos);
    else
        QTest::mouseClick(target, button, Qt::NoModifier, pos);
}

QLineEdit* Monkey::RandomEdit(bool usable_only) {
    MonkeyForm& f = *form_;
    QList<QLineEdit*> edits = {f.EditDTMF,      f.EditDTMF,        f.edtF1,
                               f.SpinEditDuree, f.SpinEditSpacing, f.SpinEditCorrection};
    for (int n = 1; n <= TForm1::kPresetCount; ++n)
        edits << f.PresetEdits[n];
    QLineEdit* edit = edits[rng_.Below(int(edits.size()))];
    if (usable_only && !(edit->isVisible() && edit->isEnabled())) return nullptr;
    return edit;
}

// Keys typed into an edit: characters of any kind, editing keys, and text committed by an input method.
void Monkey::TypeInto() {
    QLineEdit* edit = RandomEdit(true);
    if (!edit) return;
    Note("type");
    edit->setFocus();
    static const std::array<Qt::Key, 10> editing = {
        Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right,  Qt::Key_Home,
        Qt::Key_End,       Qt::Key_Up,     Qt::Key_Down, Qt::Key_PageUp, Qt::Key_Tab};
    for (int i = 1 + rng_.Below(6); i > 0 && !ended_; --i) {
        if (rng_.OneIn(6)) {
            QTest::keyClick(edit, rng_.Pick(editing));
        } else if (rng_.OneIn(8) && edit->testAttribute(Qt::WA_InputMethodEnabled)) {
            // Composed text comes from the input method, which serves only edits that take it.
            QInputMethodEvent commit;
            commit.setCommitString(RandomChar(rng_) + (rng_.OneIn(2) ? RandomChar(rng_) : QString()));
            QApplication::sendEvent(edit, &commit);
        } else {
            const QString text = RandomChar(rng_);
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
void Monkey::PasteInto() {
    QLineEdit* edit = RandomEdit(false);
    const QString text = RandomText(rng_);
    const bool paste = edit->isVisible() && edit->isEnabled() && !rng_.OneIn(4);
    Note(paste ? "paste" : "set text", int(text.size()));
    editing_recorder_ = edit == form_->EditDTMF;
    if (paste) {
        QApplication::clipboard()->setText(text);
        if (rng_.OneIn(2)) edit->selectAll();
        edit->setFocus();
        if (rng_.OneIn(2))
            edit->paste();
        else
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        edit->setText(text);
    }
    editing_recorder_ = false;
}

void Monkey::PressKey() {
    // Enter on a focused Exit button closes the window: that is one of the ways CloseWindow takes.
    if (QApplication::focusWidget() == form_->btnExit) form_->EditDTMF->setFocus();
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != form_.get()) target = form_.get();
    const int which = rng_.Below(7);
    Note("key", which);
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

void Monkey::MoveLevel() {
    QSlider* bar = rng_.OneIn(2) ? form_->tkbLeftLevel : form_->tkbRightLevel;
    Note("level");
    if (rng_.OneIn(2)) {
        bar->setValue(rng_.Below(34) - 4); // also outside the range, as a settings file may hold
    } else {
        bar->setFocus();
        static const std::array<Qt::Key, 6> keys = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                                    Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
        QTest::keyClick(bar, rng_.Pick(keys));
    }
    // Sometimes the level check's second is over at once: its restart then meets whatever the monkey
    // does inside the restart's stop wait (a timer elapsing, Start, ...).
    if (rng_.OneIn(3) && form_->Timer1->isActive()) {
        Note("level check");
        form_->Timer1Timer();
    }
}

void Monkey::ToggleChannel() {
    QCheckBox* box = rng_.OneIn(2) ? form_->chkLeft : form_->chkRight;
    Note("channel");
    if (rng_.OneIn(2))
        box->click();
    else
        box->setChecked(!rng_.OneIn(3));
}

void Monkey::SetSpinText() {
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
    const std::array<SpinEdit*, 3> boxes = {form_->SpinEditDuree, form_->SpinEditSpacing,
                                            form_->SpinEditCorrection};
    SpinEdit* box = rng_.Pick(boxes);
    if (!box->isEnabled()) return;
    Note("spin text");
    switch (rng_.Below(3)) {
    case 0:
        box->setText(QString::fromUtf8(rng_.Pick(texts)));
        break;
    case 1:
        box->setText(QString::number(rng_.Below(6001) - 3000));
        break;
    default:
        box->setText(QString::number(50 + rng_.Below(400)));
        break;
    }
}

void Monkey::FireTimer() {
    if (timers_.Pending().empty() || rng_.OneIn(4)) {
        PassTime();
        return;
    }
    LetNextElapse();
    if (rng_.OneIn(2)) Settle();
}

// The clock moves on by a step, or only as far as the next timer, which then elapses.
void Monkey::PassTime() {
    static const std::array<int, 6> steps = {1, 5, kTimerPeriodMs, 50, 300, 2000};
    const int step = rng_.Pick(steps);
    Note("time passes", step);
    Settle(); // the clock moves on only once what the UI thread has been handed is served
    const std::int64_t until = timers_.Now() + step;
    for (const FakeTimerService::Event& e : timers_.Pending()) {
        if (e.due_ms <= until) {
            LetNextElapse();
            return;
        }
    }
    timers_.SetNow(until);
}

// The next timer elapses: one of those due within a period of the earliest. Before the clock moves on,
// everything the UI thread has been handed is served, so a timer that elapsed earlier has had its
// handler run (or been dropped) by then.
void Monkey::LetNextElapse() {
    for (bool served = false;; served = true) {
        const std::vector<FakeTimerService::Event>& pending = timers_.Pending();
        if (pending.empty()) return;
        std::int64_t earliest = pending.front().due_ms;
        for (const FakeTimerService::Event& e : pending)
            earliest = std::min(earliest, e.due_ms);
        std::vector<const FakeTimerService::Event*> soonest;
        for (const FakeTimerService::Event& e : pending)
            if (e.due_ms <= earliest + kTimerPeriodMs) soonest.push_back(&e);
        const FakeTimerService::Event& next = *soonest[std::size_t(rng_.Below(int(soonest.size())))];
        if (next.due_ms > timers_.Now() && !served) {
            Settle(); // may set or kill events: choose again
            continue;
        }
        const std::uint32_t id = next.id;
        timers_.SetNow(std::max(timers_.Now(), next.due_ms));
        Note("fire", int(id));
        timers_.Fire(id);
        return;
    }
}

void Monkey::DriveDevice() {
    FakeWaveOut& fake = device_.fake;
    const int which = rng_.Below(10);
    Note("device", which);
    switch (which) {
    case 0:
    case 1:
    case 2:
        for (int i = 1 + rng_.Below(3); i > 0; --i)
            fake.CompleteOne();
        break;
    case 3:
        fake.auto_open = !rng_.OneIn(3);
        break;
    case 4:
    case 5:
        if (device_.open_pending) device_.DeliverPendingOpen();
        break;
    case 6: {
        static const std::array<std::uint32_t, 8> codes = {1, 2, 4, 6, 32, 77, 0xFFFFFFFFu, 0};
        fake.open_result = rng_.OneIn(3) ? rng_.Pick(codes) : kWaveOk;
        break;
    }
    case 7:
        if (rng_.OneIn(3)) device_.Lose();
        break;
    default:
        Settle();
        break;
    }
}

void Monkey::ServeEvents() {
    Note("serve");
    if (rng_.OneIn(2))
        Settle();
    else
        QCoreApplication::processEvents(); // the monkey's own turn comes round inside too
}

void Monkey::MoveFocus() {
    MonkeyForm& f = *form_;
    const std::array<QWidget*, 7> targets = {
        f.btnStart,           f.edtF1,    f.SpinEditDuree, f.SpinEditSpacing,
        f.SpinEditCorrection, f.EditDTMF, f.tkbLeftLevel};
    QWidget* w = rng_.Pick(targets);
    Note("focus");
    if (w->isVisible() && w->isEnabled()) w->setFocus(Qt::TabFocusReason);
}

void Monkey::CloseWindow() {
    Note("close");
    MonkeyForm& f = *form_;
    switch (rng_.Below(5)) {
    case 0:
        QTest::mouseClick(f.btnExit, Qt::LeftButton);
        break;
    case 1:
        f.btnExit->setFocus();
        QTest::keyClick(f.btnExit, Qt::Key_Return);
        break;
    case 2:
        f.Exit1->trigger();
        break;
    case 3:
        f.btnExitClick();
        break;
    default:
        f.close();
        break;
    }
}

void Monkey::Check(const char* where) {
    if (!failure_.isEmpty()) return;
    MonkeyForm& f = *form_;
    const WaveEngine& e = f.engine;
    const FakeWaveOut& fake = device_.fake;
    auto fail = [&](const QString& what) { Fail(what + QStringLiteral(" (") + QLatin1String(where) + u')'); };
    if (!device_.faults.isEmpty()) return fail(device_.faults.front());
    if (fake.most_open_at_once > 1 || fake.open_now < 0 || fake.open_now > 1)
        return fail(QStringLiteral("devices open: %1 now, %2 at once")
                        .arg(fake.open_now)
                        .arg(fake.most_open_at_once));
    const int queued = e.buffers_written - e.buffers_played;
    if (queued < 0 || queued > 2)
        return fail(QStringLiteral("written %1, played %2").arg(e.buffers_written).arg(e.buffers_played));
    if (e.sweep_running && e.closed) return fail(QStringLiteral("a tone plays on a closed device"));
    if (e.sweep_running && !tone_endless_ && f.MMTimerDuree->Enabled()) {
        if (const FakeTimerService::Event* length = timers_.Find(f.MMTimerDuree->TimerID()))
            tone_due_ = std::min(tone_due_.value_or(length->due_ms), length->due_ms);
    }
    if (e.sweep_running && !tone_endless_ && tone_due_ && timers_.Now() > *tone_due_ + kTimerPeriodMs)
        return fail(QStringLiteral("a tone due to end at %1 ms still plays at %2 ms")
                        .arg(*tone_due_)
                        .arg(timers_.Now()));
    if (e.closed != !device_.is_open || e.hWave_out != device_.is_open)
        return fail(QStringLiteral("engine closed=%1 handle=%2, device open=%3")
                        .arg(e.closed)
                        .arg(e.hWave_out)
                        .arg(device_.is_open));
    // "&STOP" from the chunks queued after the device reported open until it reported its close.
    const bool stop = device_.is_open && device_.writes > 0;
    if (f.btnStart->text() != (stop ? QStringLiteral("&STOP") : QStringLiteral("&Start")))
        return fail(QStringLiteral("caption %1 with %2 chunks written, device open %3")
                        .arg(f.btnStart->text())
                        .arg(device_.writes)
                        .arg(device_.is_open));
    if (f.ImageLEDON->isHidden() == stop || f.ImageLedOFF->isHidden() != stop)
        return fail(QStringLiteral("LED pictures do not follow the caption"));
    if (f.edtF1->isEnabled() == device_.is_open)
        return fail(QStringLiteral("free-tone edit enabled while the device is open"));
    if (close_begun_ && fake.opens != opens_at_close_)
        return fail(QStringLiteral("the device was opened after the window began to close"));
    if (close_begun_ && !f.isVisible()) window_closed_ = ended_ = true; // the run ends with the window
    if (f.tkbLeftLevel->value() != f.tkbRightLevel->value()) return fail(QStringLiteral("level bars differ"));
    for (auto [box, bar, label] : {std::tuple{f.chkLeft, f.tkbLeftLevel, f.lblLeftLevel},
                                   std::tuple{f.chkRight, f.tkbRightLevel, f.lblRightLevel}}) {
        const QString shown =
            box->isChecked() ? QStringLiteral("-%1").arg(bar->value()) : QStringLiteral("Off");
        if (label->text() != shown)
            return fail(QStringLiteral("level label %1, expected %2").arg(label->text(), shown));
    }
    int checked = 0;
    for (int n = 1; n <= TForm1::kPresetCount; ++n)
        if (f.PresetChecks[n]->isChecked()) checked = checked == 0 ? n : -1;
    if (checked < 0 || checked != f.SelectedPreset)
        return fail(QStringLiteral("preset boxes and selection %1 disagree").arg(f.SelectedPreset));
    if (f.GroupBoxDTMF->isHidden() == f.GroupBoxCTCSS->isHidden())
        return fail(QStringLiteral("both or no tone panels show"));
    if (f.players == 0 && (!f.BitBtnStopSequence->isHidden() || f.BitBtnStartSequence->isHidden() ||
                           !f.BitBtnStartSequence->isEnabled() || !f.btnStart->isEnabled() ||
                           !f.SpinEditDuree->isEnabled() || !f.SpinEditSpacing->isEnabled()))
        return fail(QStringLiteral("controls left locked with no sequence playing"));
}

// The window goes; nothing may reach it afterwards, whatever the device and the timers still hold.
void Monkey::AfterDestroy() {
    opens_ = device_.fake.opens;
    sequences_ = form_->sequences;
    restarts_ = form_->restarts;
    lengths_in_restart_ = form_->lengths_in_restart;
    fake_ms_ = timers_.Now();
    const std::size_t calls = device_.fake.calls.size();
    const int shown = messages_.count;
    const int events = timers_.SetEventCalls();
    device_.window_gone = true;
    form_.reset();
    if (device_.open_pending) device_.DeliverPendingOpen();
    while (device_.fake.CompleteOne()) {
    }
    device_.Lose();
    Settle();
    while (!timers_.Pending().empty())
        timers_.Fire(timers_.Pending().front().id);
    Settle();
    QCoreApplication::processEvents();
    if (!failure_.isEmpty()) return;
    if (device_.is_open)
        return Fail(QStringLiteral("the device is still open after the window was destroyed"));
    if (device_.notes_after_destroy != 0)
        return Fail(QStringLiteral("%1 device notifications were left for the destroyed window")
                        .arg(device_.notes_after_destroy));
    if (device_.fake.calls.size() != calls || messages_.count != shown || timers_.SetEventCalls() != events)
        return Fail(QStringLiteral("something ran after the window was destroyed"));
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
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
        seeds.push_back(EnvNumber("PELMORA_MONKEY_SEED", 1));
    } else {
        for (std::uint64_t s = 1; s <= EnvNumber("PELMORA_MONKEY_SEEDS", kDefaultSeeds); ++s)
            seeds.push_back(s);
    }
    QElapsedTimer clock;
    clock.start();
    Monkey::Stats stats;
    for (std::uint64_t seed : seeds) {
        Monkey monkey(seed, kActionsPerSeed);
        const QString failure = monkey.Run();
        if (!failure.isEmpty()) QFAIL(qPrintable(failure));
        monkey.AddTo(stats);
    }
    qInfo("monkey: %zu seeds, %lld actions (%lld inside waits), %lld device opens, %lld sequence requests, "
          "%lld messages, %lld windows closed mid-run (shortest run %d actions), %lld level checks while a "
          "tone played (%lld tone lengths elapsed inside a restart's stop wait), %lld s of fake time, %lld ms",
          seeds.size(), stats.actions, stats.nested, stats.opens, stats.sequences, stats.messages,
          stats.closed_early, stats.shortest, stats.restarts, stats.lengths_in_restart, stats.fake_ms / 1000,
          clock.elapsed());
}

// Start and stop through the window over and over, every notification delivered: the same calls
// each time, the counters back in step, nothing left behind.
void MonkeyTest::startStopEndurance() {
    constexpr int kCycles = 10000;
    const int rss_start = static_cast<int>(RssKb());
    FormUnderTest t;
    TForm1& form = *t.form;
    FakeWaveOut& device = t.fakes->device;
    const std::vector<std::string> cycle = {"open",  "prepare", "write",     "prepare",   "write", "write",
                                            "reset", "reset",   "unprepare", "unprepare", "close"};
    int rss_warm = 0;
    int dtmf = 0;
    for (int i = 0; i < kCycles; ++i) {
        device.calls.clear();
        switch (i % 3) {
        case 0:
            form.ButtonToneClick();
            break;
        case 1:
            form.CtcssClick(1 + i % 50);
            break;
        default:
            form.KeypadClick(1 + i % 16);
            ++dtmf;
            break;
        }
        Settle();
        device.CompleteOne(); // one chunk has played and is queued again
        Settle();
        QCOMPARE(form.btnStart->text(), QStringLiteral("&STOP"));
        form.btnStartClick();
        QVERIFY(device.calls == cycle);
        QCOMPARE(form.engine.buffers_written, 3);
        QCOMPARE(form.engine.buffers_played, 3);
        QVERIFY(form.engine.closed && !form.engine.sweep_running && device.open_now == 0);
        if (i == 99) rss_warm = static_cast<int>(RssKb());
    }
    const int rss_end = static_cast<int>(RssKb());
    QCOMPARE(device.opens, kCycles);
    QCOMPARE(device.most_open_at_once, 1);
    QCOMPARE(t.fakes->messages.shown, QStringList());
    QVERIFY(t.fakes->timers.Pending().empty()); // every length timer was switched off by its stop
    QCOMPARE(form.EditDTMF->text().size(), dtmf);
    QCOMPARE(form.btnStart->text(), QStringLiteral("&Start"));
    qInfo("endurance: %d start/stop cycles; VmRSS %d KiB at start, %d KiB after 100 cycles, %d KiB after %d",
          kCycles, rss_start, rss_warm, rss_end, kCycles);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer holds freed blocks back, so the figures grow there
    QVERIFY2(rss_end - rss_warm < 32 * 1024, "memory grows with every start and stop");
#endif
}

// Closing the window while a level change restarts the tone (the restart waits for the device to
// close) must not let the restart open the device again after the close.
void MonkeyTest::closeDuringALevelRestartStartsNothing() {
    QTemporaryDir dir;
    FormUnderTest t;
    TForm1& form = *t.form;
    form.SettingsDir = dir.path();
    form.ButtonTone1750Click();
    Settle();
    QVERIFY(t.fakes->device.is_open);
    form.tkbLeftLevel->setValue(12);
    QTimer closer; // a timer, so that the restart's stop wait serves it
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, &form, [&form] { form.close(); });
    closer.start(0);
    form.Timer1Timer();
    Settle();
    QVERIFY(form.Closing());
    QCOMPARE(t.fakes->device.opens, 1);
    QVERIFY(!t.fakes->device.is_open && !form.engine.sweep_running && form.engine.closed);
}

QTEST_MAIN(MonkeyTest)
#include "MonkeyTest.moc"
