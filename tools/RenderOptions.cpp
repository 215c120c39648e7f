#include "tools/RenderOptions.h"

#include "audio/AudioTypes.h"
#include "tools/ToneCommandLine.h"
#include "tones/DcsCodes.h"
#include "tones/SelcallCall.h"
#include "tones/ToneCatalogue.h"

#include <QCommandLineOption>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// A WAV file's sizes are 32-bit: the RIFF size counts the 36 header bytes after it plus the data.
constexpr std::int64_t kMaxDataBytes = 0xFFFFFFFFLL - 36;

const QString kSynopsis = QStringLiteral(
    "Usage: pelmora-render -o FILE.wav (--tone TEXT | --burst | --ctcss N|HZ | --dcs CODE[N|I] | --dtmf KEYS)\n"
    "                      [--length MS] [--spacing MS] [--level DB] [--left on|off] [--right on|off]\n"
    "                      [--correction PM] [--soft-edges MS] [--rate HZ]\n"
    "       pelmora-render -o FILE.wav --selcall STANDARD:DIGITS [--preamble MS] [--spacing MS] [--level DB]\n"
    "                      [--left on|off] [--right on|off] [--correction PM] [--soft-edges MS] [--rate HZ]\n");

// The file's sample rates: from the 8 kHz of telephone-grade link software to studio rates.
constexpr std::int32_t kMinRate = 8000;
constexpr std::int32_t kMaxRate = 192000;

// The tones of a request, each resolved to its frequencies as the window resolves them.
std::vector<ToneToRender> tonesOf(const ToneRequest& request) {
    switch (request.kind) {
    case ToneRequest::Kind::FreeTone:
        return {{0, resolveSelection(0, 0, request.freeToneText)->frequency, 0.0}};
    case ToneRequest::Kind::Burst:
        return {{0, resolveSelection(0, kToneBurst, {})->frequency, 0.0}};
    case ToneRequest::Kind::Ctcss:
        return {{0, resolveSelection(0, request.ctcssNumber, {})->frequency, 0.0}};
    case ToneRequest::Kind::Dcs:
        return {{0, 0.0, 0.0, dcsCodeword(request.dcsCode, request.dcsInverted)}};
    case ToneRequest::Kind::Selcall: // its tones are the job's callTones
        return {};
    case ToneRequest::Kind::Dtmf:
        break;
    }
    std::vector<ToneToRender> tones;
    for (QChar c : request.dtmfKeys) {
        const int key = dtmfKeyIndexOf(c.unicode());
        const ResolvedTone tone = *resolveSelection(key, 0, {});
        tones.push_back({key, tone.frequency, tone.secondFrequency});
    }
    return tones;
}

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
    if (!line.parseInto(arguments, command.print, command.error)) return command;

    if (!line.isSet(output) || line.value(output).isEmpty())
        return refused(QStringLiteral("no output file: give -o FILE.wav"));
    const std::optional<ToneRequest> request = line.toneRequest();
    if (!request) return refused(line.error());
    const std::int32_t sampleRate = line.integer(rate, kMinRate, kMaxRate, kSampleRate);
    if (!line.error().isEmpty()) return refused(line.error());
    if (const QString problem = unheardToneProblem(*request, sampleRate); !problem.isEmpty()) return refused(problem);

    RenderJob job;
    job.output = line.value(output);
    job.tones = tonesOf(*request);
    job.lengthMs = request->lengthMs;
    job.spacingMs = request->spacingMs;
    job.levelDb = request->levelDb;
    job.left = request->left;
    job.right = request->right;
    job.correctionPerMille = request->correctionPerMille;
    job.softEdgeMs = request->softEdgeMs;
    if (request->kind == ToneRequest::Kind::Selcall)
        job.callTones = selcallTones(*request->selcallStandard, request->selcallDigits, request->preambleMs);
    job.sampleRate = sampleRate;

    // A call is at most 16 short tones: only its spacing can make it large.
    const std::int64_t framesPerTone = framesOf(job.lengthMs, sampleRate) + framesOf(job.spacingMs, sampleRate);
    if (framesPerTone * 4 > kMaxDataBytes / static_cast<std::int64_t>(std::max<std::size_t>(job.tones.size(), 1)))
        return refused(QStringLiteral("the sound would exceed the 4 GB a WAV file can hold"));

    command.job = std::move(job);
    return command;
}
