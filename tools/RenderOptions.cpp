/*
 * Turns the arguments of pelmora-render into a RenderJob, or into text to print or an error.
 * parseRenderCommand adds its two options to a ToneCommandLine, parses, then checks the output,
 * the tones, the rate and the length in turn, and the first problem ends it. The job goes into the
 * command last, so a command holds one only when every check has passed.
 */
#include "tools/RenderOptions.h"

#include "audio/AudioTypes.h"
#include "tools/RequestedTransmission.h"
#include "tools/ToneCommandLine.h"

#include <QCommandLineOption>

#include <utility>

namespace {
// A WAV file's sizes are 32-bit: the RIFF size counts the 36 header bytes after it plus the data.
constexpr std::int64_t kMaxDataBytes = 0xFFFFFFFFLL - 36;

const QString kSynopsis = QStringLiteral(
    "Usage: pelmora-render -o FILE.wav SIGNAL... [--subtone N|HZ|CODE[N|I]] [--subtone-level DB] [--turn-off]\n"
    "                      [--length MS] [--spacing MS] [--level DB] [--left on|off] [--right on|off]\n"
    "                      [--correction PM] [--soft-edges MS] [--preamble MS] [--wpm N] [--cw-pitch HZ]\n"
    "                      [--rate HZ]\n"
    "  SIGNAL: --tone TEXT | --burst | --ctcss N|HZ | --dcs CODE[N|I] | --dtmf KEYS | --selcall STANDARD:DIGITS\n"
    "          | --cw TEXT | --two-tone F1,F2 | --paging A,B; several are one transmission, in the order given.\n");

// The file's sample rates: from the 8 kHz of telephone-grade link software to studio rates.
constexpr std::int32_t kMinRate = 8000;
constexpr std::int32_t kMaxRate = 192000;

// Leaves print and job empty, so main takes its error path.
RenderCommand refused(const QString& error) {
    RenderCommand command;
    command.error = error;
    return command;
}
} // namespace

RenderCommand parseRenderCommand(const QStringList& arguments) {
    ToneCommandLine line(QStringLiteral("pelmora-render"), kSynopsis,
                         QStringLiteral("Writes tones as 16-bit stereo PCM into a WAV file, 44100 Hz unless --rate "
                                        "says otherwise."));
    const QCommandLineOption output{{"o", "output"}, "The WAV file to write (replaced if it exists).", "FILE.wav"};
    const QCommandLineOption rate{"rate", "The file's sample rate, 8000 to 192000 Hz (default 44100).", "HZ"};
    line.addOption(output);
    line.addOption(rate);
    RenderCommand command;
    // What parseInto left in print or error goes back unchanged, without a job.
    if (!line.parseInto(arguments, command.print, command.error)) return command;

    if (!line.isSet(output) || line.value(output).isEmpty())
        return refused(QStringLiteral("no output file: give -o FILE.wav"));
    const std::optional<ToneRequest> request = line.toneRequest();
    if (!request) return refused(line.error());
    const std::int32_t sampleRate = line.integer(rate, kMinRate, kMaxRate, kSampleRate);
    // The rate is read after the request, so the error is checked again before the value is used.
    if (!line.error().isEmpty()) return refused(line.error());
    if (const QString problem = unheardToneProblem(*request, sampleRate); !problem.isEmpty()) return refused(problem);

    RenderJob job;
    job.output = line.value(output);
    // Steps are counted in frames of the file, so the rate must be settled by now.
    job.steps = transmissionStepsOf(*request, sampleRate);
    job.levelDb = request->levelDb;
    job.left = request->left;
    job.right = request->right;
    job.correctionPerMille = request->correctionPerMille;
    job.softEdgeMs = request->softEdgeMs;
    job.sampleRate = sampleRate;
    job.subTone = subToneChoiceOf(request->subTone);
    job.subToneLevelDb = request->subToneLevelDb;

    std::int64_t frames = 0;
    for (const PlaybackStep& step : job.steps) frames += step.frames;
    // Dividing the limit avoids multiplying the frame count. At the 4 bytes of a 16-bit stereo
    // frame it comes to 1073741814 frames, about 6 h 45 min at 44100 Hz.
    if (frames > kMaxDataBytes / kBytesPerFrame)
        return refused(QStringLiteral("the sound would exceed the 4 GB a WAV file can hold"));

    command.job = std::move(job);
    return command;
}
