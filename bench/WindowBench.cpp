// How quickly the window starts and how quickly it starts and stops a tone on the real sound path (the
// sound engine pulled by a PulseStream into a private PulseAudio null sink), and what it costs while a tone
// plays.
#include "../tests/e2e/device/DeviceTestSupport.h"
#include "../tests/support/ProcessFigures.h"
#include "app/MainWindow.h"
#include "app/SpinEdit.h"
#include "audio/device/PulseSoundCards.h"
#include "audio/device/PulseStream.h"
#include "audio/engine/SoundEngine.h"
#include "session/ToneSession.h"
#include "tests/support/SessionFakes.h"
#include "tests/support/WindowControls.h"
#include "timer/TimerService.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Seconds since this process was started, from the kernel's record (10 ms ticks).
double secondsSinceProcessStart() {
    QFile stat("/proc/self/stat"), uptime("/proc/uptime");
    stat.open(QIODevice::ReadOnly);
    uptime.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double up = uptime.readAll().split(' ').first().toDouble();
    return up - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void sleepFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The stream connects as the session is made, so the server comes first; its start is not the window's.
    const double beforeServer = secondsSinceProcessStart();
    PrivateSoundServer server;
    if (!server.start()) {
        std::fprintf(stderr, "could not start a private PulseAudio server\n");
        return 1;
    }
    const double serverStart = secondsSinceProcessStart() - beforeServer;
    const Clock::time_point made = Clock::now();
    QTemporaryDir dir;
    RecordingMessages messages;
    SoundEngine engine;
    PulseStream stream(engine);
    PulseSoundCards soundCards(stream);
    ToneSession session(SessionServices{stream, defaultTimerService(), messages});
    MainWindow form(WindowServices{session, messages, soundCards});
    form.settingsDir = dir.path();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "window not exposed\n");
    const double shownAfterParts = ms(Clock::now() - made);
    std::printf("window shown %.0f ms after the process started (10 ms resolution), %.0f ms of it the private "
                "server's start; %.1f ms from making the engine to the window shown; RSS %ld kB\n",
                1000 * secondsSinceProcessStart(), 1000 * serverStart, shownAfterParts, rssKb());
    waitUntil([&] { return stream.ready(); }, std::chrono::seconds(10));
    std::printf("stream ready %.1f ms after the engine was made\n", ms(Clock::now() - made));

    controlsOf(form).toneLengthEdit->setValue(0);
    std::vector<double> startToSounding, latency, stopReturned, stopToEnded;
    for (int i = 0; i < 50; ++i) {
        const Clock::time_point pressed = Clock::now();
        form.toggle();
        // The window learns that the tone sounds once the sound thread has rendered its first block.
        waitUntil([&] { return session.playing(); }, std::chrono::seconds(5));
        startToSounding.push_back(ms(Clock::now() - pressed));
        latency.push_back(static_cast<double>(stream.latencyNs()) / 1e6);
        sleepFor(100);
        const Clock::time_point stop = Clock::now();
        form.toggle(); // only hands the stop to the engine
        stopReturned.push_back(ms(Clock::now() - stop));
        waitUntil([&] { return !session.busy() && !session.playing(); }, std::chrono::seconds(5));
        stopToEnded.push_back(ms(Clock::now() - stop));
    }
    std::printf("Start press -> the tone reported sounding: median %.2f ms (max %.2f)\n", median(startToSounding),
                maximum(startToSounding));
    std::printf("  + the stream's latency from rendering to the sound card: median %.2f ms (max %.2f)\n",
                median(latency), maximum(latency));
    std::printf("Stop press -> toggle returned: median %.3f ms (max %.3f)\n", median(stopReturned),
                maximum(stopReturned));
    std::printf("Stop press -> the playback reported over: median %.2f ms (max %.2f)\n", median(stopToEnded),
                maximum(stopToEnded));

    form.toggle();
    const double cpu0 = cpuSeconds();
    const Clock::time_point t0 = Clock::now();
    sleepFor(10000);
    const double share = (cpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
    form.toggle();
    std::printf("CPU while a tone plays for 10 s: %.3f%% of a core; RSS %ld kB\n", 100 * share, rssKb());
    if (!messages.shown.isEmpty()) std::printf("messages: %s\n", qPrintable(messages.shown.join("; ")));
    return 0;
}
