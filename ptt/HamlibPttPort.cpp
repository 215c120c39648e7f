#include "ptt/HamlibPttPort.h"

#include <hamlib/rig.h>

#include <mutex>

namespace {

// Hamlib logs every call on stderr unless told otherwise; the program reports failures itself.
void quietHamlib() {
    static std::once_flag quieted;
    std::call_once(quieted, [] { rig_set_debug(RIG_DEBUG_NONE); });
}

rig_model_t modelOf(const PttMethod& method) {
    switch (method.kind) {
    case PttMethod::Kind::Rigctld:
        return RIG_MODEL_NETRIGCTL;
    case PttMethod::Kind::Rig:
        return static_cast<rig_model_t>(method.model);
    default:
        return RIG_MODEL_DUMMY; // the line alone keys; the dummy rig stands in for the radio
    }
}

} // namespace

HamlibPttPort::HamlibPttPort(PttMethod method) : method_(std::move(method)) { quietHamlib(); }

HamlibPttPort::~HamlibPttPort() {
    close();
    if (rig_) rig_cleanup(rig_);
}

bool HamlibPttPort::check(int result, const char* what) {
    if (result == RIG_OK) return true;
    error_ = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(rigerror2(result)).trimmed());
    return false;
}

bool HamlibPttPort::setConf(const char* name, const QString& value) {
    const token_t token = rig_token_lookup(rig_, name);
    if (token == RIG_CONF_END) {
        error_ = QStringLiteral("Hamlib has no setting %1 for this rig").arg(QLatin1String(name));
        return false;
    }
    return check(rig_set_conf(rig_, token, value.toLocal8Bit().constData()), name);
}

bool HamlibPttPort::configure() {
    switch (method_.kind) {
    case PttMethod::Kind::Rigctld:
        return setConf("rig_pathname", QStringLiteral("%1:%2").arg(method_.host).arg(method_.port));
    case PttMethod::Kind::Rig:
        return setConf("rig_pathname", method_.device) &&
               (method_.baud == 0 || setConf("serial_speed", QString::number(method_.baud)));
    case PttMethod::Kind::Rts:
    case PttMethod::Kind::Dtr:
        return setConf("ptt_type", method_.kind == PttMethod::Kind::Rts ? QStringLiteral("RTS") : QStringLiteral("DTR")) &&
               setConf("ptt_pathname", method_.device);
    case PttMethod::Kind::Cm108:
        // Hamlib counts the CM108's pins from 0: GPIO 3 is bit 2.
        return setConf("ptt_type", QStringLiteral("CM108")) && setConf("ptt_pathname", method_.device) &&
               setConf("ptt_bitnum", QString::number(method_.gpio - 1));
    case PttMethod::Kind::Gpio:
        return setConf("ptt_type", method_.inverted ? QStringLiteral("GPION") : QStringLiteral("GPIO")) &&
               setConf("ptt_pathname", QString::number(method_.gpio));
    case PttMethod::Kind::None:
        break;
    }
    return true;
}

namespace {
constexpr int kOpenRetries = 2;
} // namespace

bool HamlibPttPort::open() {
    if (open_) return true;
    if (!rig_) {
        rig_ = rig_init(modelOf(method_));
        if (!rig_) {
            error_ = QStringLiteral("Hamlib does not know rig model %1").arg(static_cast<long>(modelOf(method_)));
            return false;
        }
        if (!configure()) {
            rig_cleanup(rig_);
            rig_ = nullptr;
            return false;
        }
    }
    // Hamlib waits only about half a second for a rig's (or rigctld's) first answer: on a busy machine that
    // answer can come late, and a later try then finds the rig answering.
    int result = rig_open(rig_);
    for (int retry = 0; retry < kOpenRetries && result != RIG_OK; ++retry) result = rig_open(rig_);
    if (!check(result, "open")) return false;
    open_ = true;
    return unkey();
}

bool HamlibPttPort::key() { return open_ && check(rig_set_ptt(rig_, RIG_VFO_CURR, RIG_PTT_ON), "key"); }

bool HamlibPttPort::unkey() { return open_ && check(rig_set_ptt(rig_, RIG_VFO_CURR, RIG_PTT_OFF), "unkey"); }

bool HamlibPttPort::readState(bool& keyed) {
    ptt_t ptt = RIG_PTT_OFF;
    if (!open_ || !check(rig_get_ptt(rig_, RIG_VFO_CURR, &ptt), "state")) return false;
    keyed = ptt != RIG_PTT_OFF;
    return true;
}

void HamlibPttPort::close() {
    if (!open_) return;
    // Closing leaves a rig's or rigctld's key as it is: release it first.
    unkey();
    rig_close(rig_);
    open_ = false;
}
