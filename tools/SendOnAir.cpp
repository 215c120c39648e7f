#include "tools/SendOnAir.h"

#include "audio/device/RtAudioOutput.h"
#include "session/ToneSession.h"
#include "session/TransmitterKey.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

void playOnAir(ToneSession& session, const ToneRequest& request) {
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
        session.playSequence(); // returns once the last key is playing
        break;
    case ToneRequest::Kind::Selcall:
        session.setSelcallStandard(QString::fromLatin1(request.selcallStandard->name));
        session.setSelcallDigits(request.selcallDigits);
        session.playSelcall();
        break;
    }
    // The device's notifications and the session's timers wake this wait.
    while (session.onAir())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool playOut(RtAudioOutput& device, std::chrono::milliseconds limit, const std::function<bool()>& stop) {
    QTimer tick; // the device says nothing when its last sound has gone: look now and then
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    while (device.soundPending() && !stop() && clock.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (stop()) return false;
    device.drain();
    return true;
}

void waitForRelease(ToneSession& session, const std::function<bool()>& stop) {
    const TransmitterKey* key = session.transmitterKey();
    while (key && key->keyed() && !stop())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
