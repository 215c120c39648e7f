// pelmora-send: plays the program's tones on the sound card, for scripts.
#include "audio/device/SoundSystem.h"
#include "audio/engine/SoundEngine.h"
#include "ptt/KeyingThread.h"
#include "session/TerminationSignals.h"
#include "session/ToneSession.h"
#include "timer/TimerService.h"
#include "tools/SendOnAir.h"
#include "tools/SendOptions.h"
#include "tools/StderrMessages.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>
#include <utility>

namespace {
// How long the sound system may take to answer a listing.
constexpr int kAnswerTimeoutMs = 5000;

int listDevices(const StderrMessages& messages) {
    const std::optional<std::vector<SoundCard>> outputs = listSoundOutputs(kAnswerTimeoutMs);
    if (!outputs) {
        messages.write(QStringLiteral("the sound server does not answer"));
        return 1;
    }
    if (outputs->empty()) {
        messages.write(QStringLiteral("no sound output found"));
        return 1;
    }
    for (const SoundCard& output : *outputs)
        std::printf("%s%s\n", output.name.toLocal8Bit().constData(), output.isDefault ? "\t(default)" : "");
    return 0;
}

int send(const SendJob& job, StderrMessages& messages) {
    if (!job.deviceName.empty()) {
        const std::optional<std::vector<SoundCard>> outputs = listSoundOutputs(kAnswerTimeoutMs);
        if (!outputs) {
            messages.write(QStringLiteral("the sound server does not answer"));
            return 1;
        }
        const QString wanted = QString::fromStdString(job.deviceName);
        if (std::none_of(outputs->begin(), outputs->end(), [&](const SoundCard& o) { return o.name == wanted; })) {
            messages.write(QStringLiteral("no sound output named %1 (pelmora-send --list-devices lists them)")
                               .arg(shownValue(wanted)));
            return 1;
        }
    }
    SoundEngine engine;
    // A whole transmission is handed over at once and nothing is pressed meanwhile: a longer buffer costs
    // no reaction and rides out longer stalls of the machine.
    SoundSystem sound = openSoundSystem(engine, job.deviceName, kScriptLatencyMs);
    // Declared before the session, so it is destroyed after it: its end releases and closes the port.
    KeyingThread keying;
    ToneSession session(SessionServices{*sound.stream, defaultTimerService(), messages, &keying});
    session.setKeyTiming(job.keying.leadInMs, job.keying.tailMs, job.keying.timeoutS);

    bool interrupted = false;
    callOnTerminationSignals(&session, [&] {
        if (!std::exchange(interrupted, true)) session.shutdown();
    });
    // A sound system that failed ends the run: no further key.
    messages.onProblem = [&] { session.shutdown(); };
    const auto forgetSession = qScopeGuard([&] { messages.onProblem = nullptr; });

    session.setKeyingMethod(job.keying.method); // a port that cannot be opened is a problem: it ends the run
    if (!interrupted && !messages.problemReported()) startOnAir(session, job.tone);
    const auto stopped = [&] { return interrupted || messages.problemReported(); };
    waitUntilHeard(session, stopped);
    // The key goes a tail after the last sound; the keying thread's end waits for the port to take it.
    waitForRelease(session, [&] { return interrupted; });
    if (interrupted) {
        messages.write(QStringLiteral("interrupted"));
        return 1;
    }
    return messages.problemReported() ? 1 : 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    StderrMessages messages(QStringLiteral("pelmora-send"));
    const SendCommand command = parseSendCommand(QCoreApplication::arguments());
    if (!command.print.isEmpty()) {
        std::fputs(command.print.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (command.listDevices) return listDevices(messages);
    if (!command.job) {
        messages.write(command.error);
        return 2;
    }
    return send(*command.job, messages);
}
