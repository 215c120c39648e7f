#include "timer/PrecisionTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>

static_assert(sizeof(TimerMode) == 1);

namespace {

// UI thread only: the live components by serial number.
std::unordered_map<std::uint64_t, PrecisionTimer*>& registry() {
    static std::unordered_map<std::uint64_t, PrecisionTimer*> registry;
    return registry;
}

std::uint64_t nextSerial = 1; // UI thread only

} // namespace

// Carries events from the service thread to the UI thread. Every event is queued with its data under
// a mutex and announced by one posted QEvent; each QEvent takes the oldest entry. One relay serves all
// components and lives until the program ends, so the service thread may always post to it.
class TimerRelay final : public QObject {
  public:
    static TimerRelay* instance() {
        static TimerRelay* relay = new TimerRelay; // never deleted: events may still be posted at exit
        return relay;
    }

    // Any thread.
    void post(std::uint32_t id, std::uint64_t serial) {
        auto* announce = new QEvent(type_);
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({id, serial});
        }
        QCoreApplication::postEvent(this, announce);
    }

  protected:
    bool event(QEvent* e) override {
        if (e->type() != type_) return QObject::event(e);
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return true;
            entry = queue_.front();
            queue_.pop_front();
        }
        PrecisionTimer::deliver(entry.id, entry.serial);
        return true;
    }

  private:
    struct Entry {
        std::uint32_t id;
        std::uint64_t serial;
    };

    TimerRelay() : type_(static_cast<QEvent::Type>(QEvent::registerEventType())) {}

    const QEvent::Type type_;
    std::mutex mutex_;
    std::deque<Entry> queue_;
};

PrecisionTimer::PrecisionTimer(QObject* owner, TimerService& service)
    : QObject(owner), service_(service), relay_(TimerRelay::instance()), serial_(nextSerial++) {
    registry().emplace(serial_, this);
    TimeCaps caps;
    if (service_.getDevCaps(caps)) {
        const std::uint32_t res = std::min(std::max(caps.periodMin, 1u), caps.periodMax);
        resolution_ = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(res, std::numeric_limits<std::uint16_t>::max()));
        service_.beginPeriod(resolution_);
        interval_ = 10;
        mode_ = kTimerPeriodic;
        enabled_ = false;
    }
}

PrecisionTimer::~PrecisionTimer() {
    if (enabled_) stopTimer();
    registry().erase(serial_);
}

void PrecisionTimer::setEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    if (enabled_)
        startTimer();
    else
        stopTimer();
}

void PrecisionTimer::setInterval(std::int32_t value) {
    if (value == interval_ || value < static_cast<std::int32_t>(resolution_)) return;
    stopTimer();
    interval_ = value;
    if (enabled_) startTimer();
}

void PrecisionTimer::setMode(TimerMode value) {
    if (value == mode_) return;
    stopTimer();
    mode_ = value;
    if (enabled_) startTimer();
}

void PrecisionTimer::startTimer() {
    if (fallback_) fallback_->stop();
    TimerRelay* relay = relay_;
    const std::uint64_t serial = serial_;
    eventId_ = service_.setEvent(
        static_cast<std::uint32_t>(interval_), resolution_,
        [relay, serial](std::uint32_t id) { relay->post(id, serial); }, mode_);
    if (eventId_ != 0) return;
    // The service refused the event. An enabled timer that never fires would leave the program waiting
    // for it forever (a spacing would lock Start), so a precise Qt timer on this thread keeps the same
    // delay, mode and checks instead.
    if (!fallback_) {
        fallback_ = new QTimer(this);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, [this] { fallbackElapsed(); });
    }
    fallback_->setSingleShot(mode_ == kTimerOneShot);
    fallback_->start(std::max(interval_, 0));
}

void PrecisionTimer::stopTimer() {
    service_.killEvent(eventId_);
    if (fallback_) fallback_->stop();
}

void PrecisionTimer::fallbackElapsed() {
    if (!enabled_ || eventId_ != 0 || !onTimer_) return;
    const Handler handler = onTimer_; // the handler may reassign onTimer or destroy this component
    handler(this);
}

void PrecisionTimer::deliver(std::uint32_t id, std::uint64_t serial) {
    const auto it = registry().find(serial);
    if (it == registry().end()) return;
    PrecisionTimer* timer = it->second;
    if (!timer->enabled_ || timer->eventId_ != id || id == 0 || !timer->onTimer_) return;
    const Handler handler = timer->onTimer_;
    handler(timer);
}
