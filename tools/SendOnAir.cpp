#include "tools/SendOnAir.h"

#include "session/ToneSession.h"
#include "session/TransmitterKey.h"
#include "tools/RequestedTransmission.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

void startOnAir(ToneSession& session, const ToneRequest& request) {
    session.setToneLength(request.lengthMs);
    session.setSpacing(request.spacingMs);
    session.setLeftLevel(request.levelDb); // the two levels move together
    session.setChannels(request.left, request.right);
    session.setCorrection(request.correctionPerMille);
    session.setSoftEdges(request.softEdgeMs);
    session.setSubTone(request.subTone);
    session.setSubToneLevel(request.subToneLevelDb);
    session.setTurnOff(request.turnOff);
    // Every signal given, in order, as one transmission: one key-up.
    session.playTransmission(transmissionStepsOf(request, kSampleRate));
}

namespace {
std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void waitUntilHeard(ToneSession& session, const std::function<bool()>& stop) {
    // The engine's and the stream's reports wake this wait.
    while ((session.onAir() || session.busy()) && !stop())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The last sample is rendered; it leaves the sound card a latency later.
    QTimer tick;
    tick.start(5);
    while (steadyNowNs() < session.lastSoundNs() && !stop())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void waitForRelease(ToneSession& session, const std::function<bool()>& stop) {
    const TransmitterKey* key = session.transmitterKey();
    while (key && key->keyed() && !stop())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
