#include "ptt/KeyingThread.h"

#include "ptt/MakePttPort.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(500);

std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Request {
    enum class Kind { SetMethod, Key, Test };
    Kind kind = Kind::Key;
    PttMethod method{}; // SetMethod: the port to use; Test: the port to try
    bool on = false;    // Key
    int ms = 0;         // Test: how long the key stays on
    PttMethod inUse{};  // Test: the port opened again afterwards
};

struct Answer {
    enum class Kind { Key, Lost, PortFailed, Test };
    Kind kind = Kind::Key;
    bool on = false;
    bool ok = false;
    std::int64_t atNs = 0;
    QString text{}; // the error, or what the test found
};

// The port as the keying thread holds it. Every call may block, and only that thread makes them.
class Keyer {
public:
    ~Keyer() { closePort(); }

    void handle(const Request& request, std::vector<Answer>& answers) {
        switch (request.kind) {
        case Request::Kind::SetMethod:
            if (QString error = usePort(request.method); !error.isEmpty())
                answers.push_back({.kind = Answer::Kind::PortFailed, .text = error});
            break;
        case Request::Kind::Key:
            key(request.on, answers);
            break;
        case Request::Kind::Test:
            test(request.method, request.ms, request.inUse, answers);
            break;
        }
    }

    // While keyed: when the port is next asked for its state.
    std::optional<Clock::time_point> nextPoll() const { return nextPoll_; }

    void pollIfDue(std::vector<Answer>& answers) {
        if (!nextPoll_ || Clock::now() < *nextPoll_) return;
        bool keyed = false;
        if (port_ && portOpen_ && port_->readState(keyed)) {
            nextPoll_ = Clock::now() + kPollInterval;
            return;
        }
        nextPoll_.reset();
        answers.push_back({.kind = Answer::Kind::Lost, .text = port_ ? port_->errorText() : QString()});
    }

    void closePort() {
        nextPoll_.reset();
        if (port_ && portOpen_) port_->close();
        portOpen_ = false;
    }

private:
    // The port for `method`, opened and forced to "not keyed"; the error text when it cannot be opened.
    QString usePort(const PttMethod& method) {
        closePort();
        port_ = makePttPort(method);
        return openPort();
    }

    QString openPort() {
        if (!port_ || portOpen_) return {};
        portOpen_ = port_->open();
        return portOpen_ ? QString() : port_->errorText();
    }

    void key(bool on, std::vector<Answer>& answers) {
        bool ok = true;
        QString error;
        if (port_) {
            if (on) {
                error = openPort();
                ok = error.isEmpty() && port_->key();
            } else {
                // A port that never opened keyed nothing.
                ok = !portOpen_ || port_->unkey();
            }
            if (!ok && error.isEmpty()) error = port_->errorText();
        }
        const std::int64_t atNs = steadyNowNs();
        if (on && ok) nextPoll_ = Clock::now() + kPollInterval;
        else nextPoll_.reset();
        answers.push_back({.kind = Answer::Kind::Key, .on = on, .ok = ok, .atNs = atNs, .text = error});
    }

    void test(const PttMethod& method, int ms, const PttMethod& inUse, std::vector<Answer>& answers) {
        closePort();
        std::unique_ptr<PttPort> port = makePttPort(method);
        bool ok = false;
        QString text;
        if (!port) {
            text = QStringLiteral("No keying method is set.");
        } else if (!port->open() || !port->key()) {
            text = port->errorText();
        } else {
            bool keyed = false;
            const bool answered = port->readState(keyed);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ok = port->unkey();
            if (!ok) {
                text = port->errorText();
            } else if (!answered) {
                ok = false;
                text = QStringLiteral("The key went on and off, but the state could not be read back: ") +
                       port->errorText();
            } else {
                ok = keyed;
                text = keyed ? QStringLiteral("The transmitter was keyed for %1 ms and released.").arg(ms)
                             : QStringLiteral("The port was asked to key, but reads back not keyed.");
            }
        }
        port.reset(); // closes, released
        const QString reopenError = usePort(inUse);
        answers.push_back({.kind = Answer::Kind::Test, .ok = ok, .text = text});
        if (!reopenError.isEmpty())
            answers.push_back({.kind = Answer::Kind::PortFailed, .text = reopenError});
    }

    std::unique_ptr<PttPort> port_;
    bool portOpen_ = false;
    std::optional<Clock::time_point> nextPoll_;
};
} // namespace

// What the owner's thread and the keying thread share. It lives as long as either needs it: a keying
// thread left behind by shutdown() keeps it.
struct KeyingThread::Channel {
    std::mutex mutex;
    std::condition_variable wake;     // a request came, or the end was asked for
    std::condition_variable finished; // the keying thread is done with the port
    std::deque<Request> requests;
    std::deque<Answer> answers;
    bool ending = false;
    bool done = false;
    // Counts the keying thread's answers for the owner's event loop; the answers themselves are above.
    const int answersFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() {
        if (answersFd >= 0) ::close(answersFd);
    }

    void ask(Request request) {
        {
            const std::lock_guard lock(mutex);
            requests.push_back(std::move(request));
        }
        wake.notify_one();
    }

    void answer(std::vector<Answer>& batch) {
        if (batch.empty()) return;
        {
            const std::lock_guard lock(mutex);
            for (Answer& a : batch) answers.push_back(std::move(a));
        }
        batch.clear();
        const std::uint64_t one = 1;
        // Only a wake-up: a counter that cannot take more is already waking the owner's thread.
        [[maybe_unused]] const ssize_t written = ::write(answersFd, &one, sizeof one);
    }
};

void KeyingThread::serve(const std::shared_ptr<Channel>& channel) {
    pthread_setname_np(pthread_self(), "keying");
    Keyer keyer;
    std::vector<Answer> batch;
    std::unique_lock lock(channel->mutex);
    for (;;) {
        const auto ready = [&] { return !channel->requests.empty() || channel->ending; };
        if (const auto due = keyer.nextPoll()) channel->wake.wait_until(lock, *due, ready);
        else channel->wake.wait(lock, ready);
        if (!channel->requests.empty()) {
            const Request request = std::move(channel->requests.front());
            channel->requests.pop_front();
            lock.unlock();
            keyer.handle(request, batch);
        } else if (channel->ending) {
            break; // every request before the end was served
        } else {
            lock.unlock();
            keyer.pollIfDue(batch);
        }
        channel->answer(batch);
        lock.lock();
    }
    lock.unlock();
    keyer.closePort();
    lock.lock();
    channel->done = true;
    lock.unlock();
    channel->finished.notify_all();
}

KeyingThread::KeyingThread(QObject* parent) : KeyingLine(parent), channel_(std::make_shared<Channel>()) {
    if (channel_->answersFd < 0)
        qFatal("The keying thread cannot make its eventfd: %s", std::strerror(errno));
    answersReady_ = new QSocketNotifier(channel_->answersFd, QSocketNotifier::Read, this);
    connect(answersReady_, &QSocketNotifier::activated, this, &KeyingThread::takeAnswers);
    thread_ = std::thread(&KeyingThread::serve, channel_);
}

KeyingThread::~KeyingThread() {
    shutdown();
    delete answersReady_; // before the channel may close its eventfd
}

void KeyingThread::setMethod(const PttMethod& method) {
    if (shutDown_) return;
    method_ = method;
    channel_->ask({.kind = Request::Kind::SetMethod, .method = method});
}

void KeyingThread::requestKey(bool on) {
    if (shutDown_) return;
    channel_->ask({.kind = Request::Kind::Key, .on = on});
}

void KeyingThread::testKey(const PttMethod& method, int ms) {
    if (shutDown_) return;
    channel_->ask({.kind = Request::Kind::Test, .method = method, .ms = ms, .inUse = method_});
}

void KeyingThread::takeAnswers() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(channel_->answersFd, &count, sizeof count);
    // One at a time from the queue, so that a slot that runs an event loop of its own (a message box)
    // hears the later answers after this one, in order. A slot may also delete this line.
    const QPointer<KeyingThread> alive(this);
    while (alive) {
        Answer a;
        {
            const std::lock_guard lock(channel_->mutex);
            if (channel_->answers.empty()) return;
            a = std::move(channel_->answers.front());
            channel_->answers.pop_front();
        }
        switch (a.kind) {
        case Answer::Kind::Key:
            emit keyAnswered(a.on, a.ok, a.atNs, a.text);
            break;
        case Answer::Kind::Lost:
            emit lost(a.text);
            break;
        case Answer::Kind::PortFailed:
            emit portFailed(a.text);
            break;
        case Answer::Kind::Test:
            emit testAnswered(a.ok, a.text);
            break;
        }
    }
}

void KeyingThread::shutdown(int maxWaitMs) {
    if (shutDown_) return;
    shutDown_ = true;
    {
        const std::lock_guard lock(channel_->mutex);
        channel_->ending = true;
    }
    channel_->wake.notify_one();
    bool done = false;
    {
        std::unique_lock lock(channel_->mutex);
        done = channel_->finished.wait_for(lock, std::chrono::milliseconds(maxWaitMs),
                                           [&] { return channel_->done; });
    }
    if (done) {
        thread_.join();
    } else {
        // A port that does not return within the wait: the thread is left to end with the process,
        // rather than holding up the close. It keeps the channel for as long as it runs.
        thread_.detach();
    }
}
