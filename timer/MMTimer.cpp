#include "timer/MMTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>

static_assert(sizeof(TTIMERMode) == 1);

namespace {

// UI thread only: the live components by serial number.
std::unordered_map<std::uint64_t, TMMTimer*>& Registry() {
    static std::unordered_map<std::uint64_t, TMMTimer*> registry;
    return registry;
}

std::uint64_t next_serial = 1; // UI thread only

} // namespace

// Carries events from the service thread to the UI thread. Every event is queued with its data under
// a mutex and announced by one posted QEvent; each QEvent takes the oldest entry. One relay serves all
// components and lives until the program ends, so the service thread may always post to it.
class TimerRelay final : public QObject {
  public:
    static TimerRelay* Instance() {
        static TimerRelay* relay = new TimerRelay; // never deleted: events may still be posted at exit
        return relay;
    }

    // Any thread.
    void Post(std::uint32_t id, std::uint64_t serial) {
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
        TMMTimer::Deliver(entry.id, entry.serial);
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

TMMTimer::TMMTimer(QObject* owner, TimerService& service)
    : QObject(owner), service_(service), relay_(TimerRelay::Instance()), serial_(next_serial++) {
    Registry().emplace(serial_, this);
    TimeCaps caps;
    if (service_.GetDevCaps(caps)) {
        const std::uint32_t res = std::min(std::max(caps.period_min, 1u), caps.period_max);
        fwTimerRes = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(res, std::numeric_limits<std::uint16_t>::max()));
        service_.BeginPeriod(fwTimerRes);
        FInterval = 10;
        fTimermode = TIME_PERIODIC;
        fEnabled = false;
    }
}

TMMTimer::~TMMTimer() {
    if (fEnabled) StopTimer();
    Registry().erase(serial_);
}

void TMMTimer::SetEnabled(bool value) {
    if (value == fEnabled) return;
    fEnabled = value;
    if (fEnabled)
        StartTimer();
    else
        StopTimer();
}

void TMMTimer::SetInterval(std::int32_t value) {
    if (value == FInterval || value < static_cast<std::int32_t>(fwTimerRes)) return;
    StopTimer();
    FInterval = value;
    if (fEnabled) StartTimer();
}

void TMMTimer::SetTimerMode(TTIMERMode value) {
    if (value == fTimermode) return;
    StopTimer();
    fTimermode = value;
    if (fEnabled) StartTimer();
}

void TMMTimer::StartTimer() {
    if (fallback_) fallback_->stop();
    TimerRelay* relay = relay_;
    const std::uint64_t serial = serial_;
    fwTimerID = service_.SetEvent(
        static_cast<std::uint32_t>(FInterval), fwTimerRes,
        [relay, serial](std::uint32_t id) { relay->Post(id, serial); }, fTimermode);
    if (fwTimerID != 0) return;
    // The service refused the event. An enabled timer that never fires would leave the program waiting
    // for it forever (a spacing would lock Start), so a precise Qt timer on this thread keeps the same
    // delay, mode and checks instead.
    if (!fallback_) {
        fallback_ = new QTimer(this);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, [this] { FallbackElapsed(); });
    }
    fallback_->setSingleShot(fTimermode == TIME_ONESHOT);
    fallback_->start(std::max(FInterval, 0));
}

void TMMTimer::StopTimer() {
    service_.KillEvent(fwTimerID);
    if (fallback_) fallback_->stop();
}

void TMMTimer::FallbackElapsed() {
    if (!fEnabled || fwTimerID != 0 || !FOnTimer) return;
    const TNotifyEvent handler = FOnTimer; // the handler may reassign OnTimer or destroy this component
    handler(this);
}

void TMMTimer::Deliver(std::uint32_t id, std::uint64_t serial) {
    const auto it = Registry().find(serial);
    if (it == Registry().end()) return;
    TMMTimer* timer = it->second;
    if (!timer->fEnabled || timer->fwTimerID != id || id == 0 || !timer->FOnTimer) return;
    const TNotifyEvent handler = timer->FOnTimer;
    handler(timer);
}
