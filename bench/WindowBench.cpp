// How quickly the window starts and how quickly it starts and stops a tone on the real sound device
// (a private PulseAudio null sink), and what it costs while a tone plays.
#include "../tests/e2e/device/DeviceTestSupport.h"
#include "tests/support/WindowFixture.h"
#include "../tests/support/ProcessFigures.h"
#include "app/MainWindow.h"
#include "session/ToneSession.h"
#include "tests/support/WindowControls.h"
#include "app/SpinEdit.h"
#include "audio/device/RtAudioOutput.h"
#include "audio/device/RtAudioSoundCards.h"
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
    QTemporaryDir dir;
    RecordingMessages messages;
    RtAudioOutput device;
    ToneSession session(SessionServices{device, defaultTimerService(), messages});
    RtAudioSoundCards soundCards(device);
    MainWindow form(WindowServices{session, messages, soundCards});
    form.settingsDir = dir.path();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "window not exposed\n");
    std::printf("window shown %.0f ms after the process started (10 ms resolution); RSS %ld kB\n",
                1000 * secondsSinceProcessStart(), rssKb());

    PrivateSoundServer server;
    if (!server.start()) {
        std::fprintf(stderr, "could not start a private PulseAudio server\n");
        return 1;
    }
    controlsOf(form).toneLengthEdit->setValue(0);
    std::vector<double> startToWrite, startToAudio, stopToClose;
    for (int i = 0; i < 50; ++i) {
        const Clock::time_point pressed = Clock::now();
        form.toggle();
        waitUntil([&] { return form.session().output().chunksWritten >= 1; }, std::chrono::seconds(5));
        startToWrite.push_back(ms(Clock::now() - pressed));
        waitUntil([&] { return device.playbackStartTime() > pressed; }, std::chrono::seconds(5));
        startToAudio.push_back(ms(device.playbackStartTime() - pressed));
        sleepFor(100);
        const Clock::time_point stop = Clock::now();
        form.toggle(); // returns once the device's close has been handled
        stopToClose.push_back(ms(Clock::now() - stop));
    }
    std::printf("Start press -> first chunk written: median %.2f ms (max %.2f)\n", median(startToWrite),
                *std::max_element(startToWrite.begin(), startToWrite.end()));
    std::printf("Start press -> first frame handed to the server: median %.2f ms\n", median(startToAudio));
    std::printf("Stop press -> close handled: median %.2f ms (max %.2f)\n", median(stopToClose),
                *std::max_element(stopToClose.begin(), stopToClose.end()));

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
