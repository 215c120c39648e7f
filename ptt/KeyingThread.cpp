#include "ptt/KeyingThread.h"

#include "ptt/MakePttPort.h"

#include <QThread>
#include <QTimer>

#include <chrono>
#include <functional>

namespace {
constexpr int kPollMs = 500;

std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// Lives on the keying thread; every call on it comes queued from KeyingThread.
class KeyingWorker : public QObject {
public:
    std::unique_ptr<PttPort> port;
    bool portOpen = false;
    QTimer* poll = nullptr;

    // The port for `method`, opened and forced to "not keyed"; the error text when it cannot be opened.
    QString usePort(const PttMethod& method) {
        closePort();
        port = makePttPort(method);
        return openPort();
    }

    QString openPort() {
        if (!port || portOpen) return {};
        portOpen = port->open();
        return portOpen ? QString() : port->errorText();
    }

    void closePort() {
        stopPolling();
        if (port && portOpen) port->close();
        portOpen = false;
    }

    void startPolling(const std::function<void(const QString&)>& onLost) {
        if (!poll) {
            poll = new QTimer(this);
            poll->setInterval(kPollMs);
        }
        poll->disconnect();
        connect(poll, &QTimer::timeout, this, [this, onLost] {
            bool keyed = false;
            if (port && portOpen && port->readState(keyed)) return;
            stopPolling();
            onLost(port ? port->errorText() : QString());
        });
        poll->start();
    }

    void stopPolling() {
        if (poll) poll->stop();
    }
};

KeyingThread::KeyingThread(QObject* parent) : KeyingLine(parent) {
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("keying"));
    worker_ = new KeyingWorker;
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

KeyingThread::~KeyingThread() { shutdown(); }

void KeyingThread::setMethod(const PttMethod& method) {
    if (shutDown_) return;
    method_ = method;
    QMetaObject::invokeMethod(worker_, [this, worker = worker_, method] {
        const QString error = worker->usePort(method);
        if (error.isEmpty()) return;
        QMetaObject::invokeMethod(this, [this, error] { emit portFailed(error); }, Qt::QueuedConnection);
    });
}

void KeyingThread::requestKey(bool on) {
    if (shutDown_) return;
    QMetaObject::invokeMethod(worker_, [this, worker = worker_, on] {
        bool ok = true;
        QString error;
        if (worker->port) {
            if (on) {
                error = worker->openPort();
                ok = error.isEmpty() && worker->port->key();
            } else {
                // A port that never opened keyed nothing.
                ok = !worker->portOpen || worker->port->unkey();
            }
            if (!ok && error.isEmpty()) error = worker->port->errorText();
        }
        const std::int64_t atNs = steadyNowNs();
        if (on && ok) {
            worker->startPolling([this](const QString& lostError) {
                QMetaObject::invokeMethod(this, [this, lostError] { emit lost(lostError); }, Qt::QueuedConnection);
            });
        } else {
            worker->stopPolling();
        }
        QMetaObject::invokeMethod(
            this, [this, on, ok, atNs, error] { emit keyAnswered(on, ok, atNs, error); }, Qt::QueuedConnection);
    });
}

void KeyingThread::testKey(const PttMethod& method, int ms) {
    if (shutDown_) return;
    QMetaObject::invokeMethod(worker_, [this, worker = worker_, method, ms, inUse = method_] {
        worker->closePort();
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
            QThread::msleep(static_cast<unsigned long>(ms));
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
        const QString reopenError = worker->usePort(inUse);
        QMetaObject::invokeMethod(
            this,
            [this, ok, text, reopenError] {
                emit testAnswered(ok, text);
                if (!reopenError.isEmpty()) emit portFailed(reopenError);
            },
            Qt::QueuedConnection);
    });
}

void KeyingThread::shutdown(int maxWaitMs) {
    if (shutDown_) return;
    shutDown_ = true;
    QMetaObject::invokeMethod(worker_, [worker = worker_] {
        worker->closePort();
        worker->port.reset();
    });
    thread_->quit();
    if (thread_->wait(QDeadlineTimer(maxWaitMs))) {
        delete thread_;
    } else {
        // A port that does not return within the wait: the thread is left to end with the process,
        // rather than holding up the close.
        thread_->setParent(nullptr);
    }
    thread_ = nullptr;
    worker_ = nullptr;
}
