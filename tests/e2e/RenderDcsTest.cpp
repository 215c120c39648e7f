// pelmora-render --dcs as users run it: the WAV file it writes, read back with libsndfile and the tests' own
// DCS receiver, for both polarities, corrections and levels, and as a sub-tone under DTMF keys. The tool's path
// is the first argument.
#include "tests/support/DcsDecoder.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
QString gRender;

struct RenderCase {
    const char* text; // as given to --dcs
    int code;
    bool inverted;
    int correction;
    int level;
    int lengthMs; // 0: the default, 500 ms
};

struct WavFile {
    int rate = 0, channels = 0;
    std::vector<short> samples;
};

WavFile readWav(const QString& path) {
    WavFile wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file) return wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    wav.samples.resize(static_cast<std::size_t>(sf_read_short(file, wav.samples.data(), static_cast<sf_count_t>(wav.samples.size()))));
    sf_close(file);
    return wav;
}
} // namespace

TEST(RenderDcs, ReceiverReadsTheFile) {
    const RenderCase cases[] = {
        {"023N", 23, false, 0, 6, 0}, {"754I", 754, true, 0, 6, 0}, {"023", 23, false, 5, 20, 0},
        {"131i", 131, true, -5, 0, 0}, {"47", 47, false, 0, 6, 2000},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("dcs.wav"));
    for (const RenderCase& c : cases) {
        QStringList arguments{"-o", output, "--dcs", QString::fromLatin1(c.text), "--correction",
                              QString::number(c.correction), "--level", QString::number(c.level)};
        if (c.lengthMs > 0) arguments << "--length" << QString::number(c.lengthMs);
        QProcess render;
        render.start(gRender, arguments);
        ASSERT_TRUE(render.waitForFinished(30000)) << c.text;
        EXPECT_EQ(render.exitCode(), 0) << c.text << ": " << render.readAllStandardError().toStdString();

        const WavFile wav = readWav(output);
        ASSERT_EQ(wav.rate, 44100) << c.text;
        ASSERT_EQ(wav.channels, 2) << c.text;
        const int lengthMs = c.lengthMs > 0 ? c.lengthMs : 500;
        EXPECT_EQ(wav.samples.size(), static_cast<std::size_t>(lengthMs) * 441 / 10 * 2) << c.text;
        std::vector<double> left, right;
        for (std::size_t i = 0; i + 1 < wav.samples.size(); i += 2) {
            left.push_back(wav.samples[i]);
            right.push_back(wav.samples[i + 1]);
        }
        EXPECT_EQ(left, right) << c.text;
        const std::vector<DcsReading> readings = decodeDcs(left, wav.rate, 1.0 + c.correction / 1000.0);
        EXPECT_NE(std::find(readings.begin(), readings.end(), DcsReading{c.code, c.inverted, 0}), readings.end())
            << c.text << ": " << readings.size() << " readings";
    }
}

// A DCS code as the sub-tone under DTMF keys and their spacings, at the default 12 dB and at 20 dB down: the
// receiver reads it through the keys.
TEST(RenderDcs, ReceiverReadsTheSubToneUnderDtmf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("subtone.wav"));
    for (const char* level : {"12", "20"}) {
        QProcess render;
        render.start(gRender, {"-o", output, "--subtone", "754I", "--subtone-level", level, "--dtmf", "1234567890",
                               "--length", "200", "--spacing", "100"});
        ASSERT_TRUE(render.waitForFinished(30000));
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        const WavFile wav = readWav(output);
        std::vector<double> left;
        // The transmission up to its last key (the spacing after it is silent, without the code).
        const std::size_t sent = std::min<std::size_t>(wav.samples.size(), 2900 * 441 / 10 * 2);
        for (std::size_t i = 0; i < sent; i += 2) left.push_back(wav.samples[i]);
        const std::vector<DcsReading> readings = decodeDcs(left, wav.rate, 1.0);
        EXPECT_NE(std::find_if(readings.begin(), readings.end(),
                               [](const DcsReading& r) { return r.code == 754 && r.inverted; }),
                  readings.end())
            << level << " dB: " << readings.size() << " readings";
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PELMORA_RENDER\n", argv[0]);
        return 2;
    }
    gRender = QString::fromLocal8Bit(argv[1]);
    return RUN_ALL_TESTS();
}
