// How long timed tones and their spacings really last on the sound card: the window plays DTMF
// sequences through the real sound path (the sound engine pulled by a PulseStream) into a private
// PulseAudio null sink, the sink's monitor is recorded, and every tone's on and off instants are found
// in the capture to the sample.
// Prints, per set length and spacing, median / p95 / max of (played − set) in milliseconds, and as
// "late edges" how many of the lengths and gaps are not exact to the frame (each such span has an edge
// that came early or late).
#include "../tests/e2e/device/DeviceTestSupport.h"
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
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct Stats {
    double median, p95, max;
};

Stats summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))]; };
    double worst = 0;
    for (double x : v) worst = std::max(worst, std::abs(x));
    return {at(0.5), at(0.95), worst};
}
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::atoi(argv[1]) : 21;
    PrivateSoundServer server;
    if (!server.start()) {
        std::fprintf(stderr, "could not start a private PulseAudio server\n");
        return 1;
    }
    struct Run {
        int length, spacing;
        QString keys; // empty: `keys` times "5"
    };
    // The shortest timing DTMF receivers are specified for, over all sixteen keys; then longer ones.
    const Run runs[] = {{40, 40, QStringLiteral("123A456B789C*0#D")}, {70, 60, {}}, {100, 50, {}}, {500, 100, {}}};
    std::printf("%-10s %-11s %5s | %-26s | %-26s | %s\n", "length ms", "spacing ms", "tones",
                "length error med/p95/max ms", "gap error med/p95/max ms", "late edges (spans not to the frame)");
    for (const Run& run : runs) {
        QTemporaryDir dir;
        RecordingMessages messages;
        SoundEngine engine;
        PulseStream stream(engine);
        PulseSoundCards soundCards(stream);
        ToneSession session(SessionServices{stream, defaultTimerService(), messages});
        MainWindow form(WindowServices{session, messages, soundCards});
        form.settingsDir = dir.path();
        controlsOf(form).toneLengthEdit->setValue(run.length);
        controlsOf(form).spacingEdit->setValue(run.spacing);
        MonitorCapture capture(dir.filePath("capture.wav"));
        if (!capture.start()) {
            std::fprintf(stderr, "capture did not start\n");
            return 1;
        }
        controlsOf(form).recorderEdit->setText(run.keys.isEmpty() ? QString(keys, QChar('5')) : run.keys);
        form.playSequence();
        waitUntil([&] { return !session.busy() && !session.onAir(); }, std::chrono::seconds(120));
        serveEventsFor(std::chrono::milliseconds(400));
        capture.stop();
        if (!messages.shown.isEmpty()) std::fprintf(stderr, "messages: %s\n", qPrintable(messages.shown.join("; ")));

        const std::vector<ToneRun> tones = toneRuns(capture.samples());
        if (qEnvironmentVariableIsSet("PELMORA_TIMING_VERBOSE"))
            for (const ToneRun& t : tones)
                std::fprintf(stderr, "  tone at %9.2f ms lasting %8.2f ms\n", t.on * 1000.0 / 44100, (t.off - t.on) * 1000.0 / 44100);
        std::vector<double> lengths, gaps;
        const auto lengthFrames = static_cast<std::size_t>(framesOfMs(run.length));
        const auto spacingFrames = static_cast<std::size_t>(framesOfMs(run.spacing));
        unsigned long inexact = 0; // lengths and gaps not exact to the frame
        for (std::size_t i = 0; i < tones.size(); ++i) {
            lengths.push_back((tones[i].off - tones[i].on) * 1000.0 / 44100.0 - run.length);
            inexact += tones[i].off - tones[i].on != lengthFrames;
            if (i + 1 < tones.size()) {
                gaps.push_back((tones[i + 1].on - tones[i].off) * 1000.0 / 44100.0 - run.spacing);
                inexact += tones[i + 1].on - tones[i].off != spacingFrames;
            }
        }
        if (tones.size() < 2) {
            std::fprintf(stderr, "found %zu tones\n", tones.size());
            return 1;
        }
        const Stats l = summarise(lengths), g = summarise(gaps);
        std::printf("%-10d %-11d %5zu | %+7.3f %+7.3f %7.3f    | %+7.3f %+7.3f %7.3f    | %lu\n", run.length,
                    run.spacing, tones.size(), l.median, l.p95, l.max, g.median, g.p95, g.max, inexact);
        std::fflush(stdout);
    }
    return 0;
}
