#include "tools/SendOnAir.h"

#include "session/ToneSession.h"
#include "session/TransmitterKey.h"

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
    switch (request.kind) {
    case ToneRequest::Kind::FreeTone:
        session.setFreeToneText(request.freeToneText);
        session.playFreeTone();
        break;
    case ToneRequest::Kind::Burst:
        session.playBurst();
        break;
    case ToneRequest::Kind::Ctcss:
        session.playCtcss(request.ctcssNumber);
        break;
    case ToneRequest::Kind::Dcs:
        session.playDcs(request.dcsCode, request.dcsInverted);
        break;
    case ToneRequest::Kind::Dtmf:
        session.setRecordedKeys(request.dtmfKeys);
        session.setPresetsShown(false);
        session.playSequence();
        break;
    case ToneRequest::Kind::Selcall:
        session.setSelcallStandard(QString::fromLatin1(request.selcallStandard->name));
        session.setSelcallDigits(request.selcallDigits);
        session.setSelcallPreamble(request.preambleMs);
        session.playSelcall();
        break;
    }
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
