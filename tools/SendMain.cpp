// pelmora-send: plays the program's tones on the sound card, for scripts.
#include "audio/device/RtAudioDevices.h"
#include "audio/device/RtAudioOutput.h"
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
#include <utility>

namespace {
// The longest the end of the last tone may take to reach the sound system: the device's tolerance and
// lead take a fraction of a second, but a sink that takes a large buffer (PulseAudio's rewinding sinks
// with no other stream) can hold the stream back for seconds. Only a stalled stream reaches this.
constexpr std::chrono::milliseconds kPlayOutLimit{10000};

int listDevices(const StderrMessages& messages) {
    const std::vector<OutputDeviceName> outputs = listOutputs();
    if (outputs.empty()) {
        messages.write(QStringLiteral("no sound output found"));
        return 1;
    }
    for (const OutputDeviceName& output : outputs)
        std::printf("%s%s\n", output.name.c_str(), output.isDefault ? "\t(default)" : "");
    return 0;
}

bool outputExists(const std::string& name) {
    const std::vector<OutputDeviceName> outputs = listOutputs();
    return std::any_of(outputs.begin(), outputs.end(), [&](const OutputDeviceName& o) { return o.name == name; });
}

int send(const SendJob& job, StderrMessages& messages) {
    if (!job.deviceName.empty() && !outputExists(job.deviceName)) {
        messages.write(QStringLiteral("no sound output named %1 (pelmora-send --list-devices lists them)")
                           .arg(shownValue(QString::fromStdString(job.deviceName))));
        return 1;
    }
    RtAudioOutputConfig config;
    config.outputName = job.deviceName;
    // The stream stays open through the longest spacing, so every key of a sequence keeps its timing.
    config.idleCloseMs = std::max<unsigned>(config.idleCloseMs, static_cast<unsigned>(job.tone.spacingMs) + 1000);
    RtAudioOutput device(config);
    // Declared before the session, so it is destroyed after it: its end releases and closes the port.
    KeyingThread keying;
    ToneSession session(SessionServices{device, defaultTimerService(), messages, &keying});
    session.setKeyTiming(job.keying.leadInMs, job.keying.tailMs, job.keying.timeoutS);

    bool interrupted = false;
    callOnTerminationSignals(&session, [&] {
        if (!std::exchange(interrupted, true)) session.shutdown();
    });
    // A device that failed ends the run: no further key, and no restart when the tone length elapses.
    messages.onProblem = [&] { session.shutdown(); };
    const auto forgetSession = qScopeGuard([&] { messages.onProblem = nullptr; });

    session.setKeyingMethod(job.keying.method); // a port that cannot be opened is a problem: it ends the run
    if (!interrupted && !messages.problemReported()) playOnAir(session, job.tone);
    if (!interrupted && !messages.problemReported())
        playOut(device, kPlayOutLimit, [&] { return interrupted; });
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
