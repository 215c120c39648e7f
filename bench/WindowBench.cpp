// How quickly the window starts and how quickly it starts and stops a tone on the real sound device
// (a private PulseAudio null sink), and what it costs while a tone plays.
#include "../tests/e2e/device/DeviceTestSupport.h"
#include "../tests/gui/FormFixture.h"
#include "../tests/support/ProcessFigures.h"
#include "app/MainForm.h"
#include "app/SpinEdit.h"
#include "audio/device/RtAudioWaveOut.h"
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

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds since this process was started, from the kernel's record (10 ms ticks).
double SecondsSinceProcessStart() {
    QFile stat("/proc/self/stat"), uptime("/proc/uptime");
    stat.open(QIODevice::ReadOnly);
    uptime.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    const double start_ticks = fields.value(19).toDouble(); // field 22 of the whole line
    const double up = uptime.readAll().split(' ').first().toDouble();
    return up - start_ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Sleep(int ms) {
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
    RtAudioWaveOut device;
    TForm1 form(FormServices{device, DefaultTimerService(), messages});
    form.SettingsDir = dir.path();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "window not exposed\n");
    std::printf("window shown %.0f ms after the process started (10 ms resolution); RSS %ld kB\n",
                1000 * SecondsSinceProcessStart(), RssKb());

    PrivateSoundServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "could not start a private PulseAudio server\n");
        return 1;
    }
    form.SpinEditDuree->setValue(0);
    std::vector<double> start_to_write, start_to_audio, stop_to_close;
    for (int i = 0; i < 50; ++i) {
        const Clock::time_point pressed = Clock::now();
        form.btnStartClick();
        WaitUntil([&] { return form.engine.buffers_written >= 1; }, std::chrono::seconds(5));
        start_to_write.push_back(Ms(Clock::now() - pressed));
        WaitUntil([&] { return device.playback_start_time() > pressed; }, std::chrono::seconds(5));
        start_to_audio.push_back(Ms(device.playback_start_time() - pressed));
        Sleep(100);
        const Clock::time_point stop = Clock::now();
        form.btnStartClick(); // returns once the device's close has been handled
        stop_to_close.push_back(Ms(Clock::now() - stop));
    }
    std::printf("Start press -> first chunk written: median %.2f ms (max %.2f)\n", Median(start_to_write),
                *std::max_element(start_to_write.begin(), start_to_write.end()));
    std::printf("Start press -> first frame handed to the server: median %.2f ms\n", Median(start_to_audio));
    std::printf("Stop press -> close handled: median %.2f ms (max %.2f)\n", Median(stop_to_close),
                *std::max_element(stop_to_close.begin(), stop_to_close.end()));

    form.btnStartClick();
    const double cpu0 = CpuSeconds();
    const Clock::time_point t0 = Clock::now();
    Sleep(10000);
    const double share = (CpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
    form.btnStartClick();
    std::printf("CPU while a tone plays for 10 s: %.3f%% of a core; RSS %ld kB\n", 100 * share, RssKb());
    if (!messages.shown.isEmpty()) std::printf("messages: %s\n", qPrintable(messages.shown.join("; ")));
    return 0;
}
