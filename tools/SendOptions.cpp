/*
 * Reads the pelmora-send command line by adding its own device and keying options to the shared
 * ToneCommandLine and turning the parsed values into a SendJob. Control leaves at the first of
 * these that applies: help, version or a parse refusal, then the device listing, then a refused
 * tone, then a refused device or keying value. A job is handed out only when all of them have been
 * passed.
 */
#include "tools/SendOptions.h"

#include "audio/AudioTypes.h"

#include <QCommandLineOption>

namespace {
const QString kSynopsis = QStringLiteral(
    "Usage: pelmora-send SIGNAL... [--subtone N|HZ|CODE[N|I]] [--subtone-level DB] [--turn-off] [--length MS]\n"
    "                    [--spacing MS] [--level DB] [--left on|off] [--right on|off] [--correction PM]\n"
    "                    [--soft-edges MS] [--preamble MS] [--wpm N] [--cw-pitch HZ] [--device NAME]\n"
    "                    [--ptt METHOD] [--lead-in MS] [--tail MS] [--timeout S]\n"
    "       pelmora-send --list-devices\n"
    "  SIGNAL: --tone TEXT | --burst | --ctcss N|HZ | --dcs CODE[N|I] | --dtmf KEYS | --selcall STANDARD:DIGITS\n"
    "          | --cw TEXT | --two-tone F1,F2 | --paging A,B; several are one transmission, in the order given.\n");

// Leaves the job empty, which is what makes main write the error and exit with 2.
SendCommand refused(const QString& error) {
    SendCommand command;
    command.error = error;
    return command;
}
} // namespace

SendCommand parseSendCommand(const QStringList& arguments) {
    ToneCommandLine line(QStringLiteral("pelmora-send"), kSynopsis,
                         QStringLiteral("Plays tones on the sound card, as the Pelmora window does, and ends when "
                                        "they have been played."));
    const QCommandLineOption device{"device", "The output to play to, by the name --list-devices shows "
                                              "(default: the sound system's default output).",
                                    "NAME"};
    const QCommandLineOption listDevices{"list-devices", "List the outputs, the default marked, and exit."};
    const QCommandLineOption ptt{"ptt",
                                 "Key the transmitter (push-to-talk) around the tones: none, rigctld:HOST[:PORT], "
                                 "rig:MODEL:DEVICE[:BAUD], rts:DEVICE, dtr:DEVICE, -rts:DEVICE, -dtr:DEVICE, "
                                 "cm108:HIDRAW[:GPIO], gpio:N or -gpio:N (default none).",
                                 "METHOD"};
    const QCommandLineOption leadIn{"lead-in",
                                    "For transmitter keying (push-to-talk): keyed this long before the first tone "
                                    "sounds, 0 to 2000 ms (default 200).",
                                    "MS"};
    const QCommandLineOption tail{"tail",
                                  "For transmitter keying (push-to-talk): kept keyed this long after the last tone "
                                  "has sounded, 0 to 2000 ms (default 100).",
                                  "MS"};
    const QCommandLineOption timeout{"timeout",
                                     "For transmitter keying (push-to-talk): the tone is stopped and the key released "
                                     "after this long, 0 to 86400 s (default 180, 0: no limit).",
                                     "S"};
    // The options must be added before parseInto, which hands the collected list to Qt's parser;
    // one added later would be unknown there.
    for (const QCommandLineOption& option : {device, listDevices, ptt, leadIn, tail, timeout})
        line.addOption(option);

    SendCommand command;
    // On false, either the print text or the error is already filled in, so the command goes back
    // as it is.
    if (!line.parseInto(arguments, command.print, command.error)) return command;

    // Handled before toneRequest, which would refuse a listing because no tone was chosen.
    if (line.isSet(listDevices)) {
        for (const QCommandLineOption& option : {device, ptt, leadIn, tail, timeout})
            if (line.isSet(option))
                return refused(QStringLiteral("--list-devices: give it alone, not with %1")
                                   .arg(ToneCommandLine::dashes(option)));
        if (line.anyToneOption()) return refused(QStringLiteral("--list-devices: give it alone, not with a tone"));
        command.listDevices = true;
        return command;
    }

    const std::optional<ToneRequest> request = line.toneRequest();
    if (!request) return refused(line.error());
    SendJob job;
    job.tone = *request;
    // The sound card path plays at kSampleRate, so the upper limit for a tone is half of that.
    if (const QString problem = unheardToneProblem(job.tone, kSampleRate); !problem.isEmpty()) return refused(problem);
    if (line.isSet(device)) {
        // An empty deviceName in the job means the default output, so an empty name is refused
        // here and not taken as that default.
        if (line.value(device).isEmpty()) return refused(QStringLiteral("--device: no name given"));
        job.deviceName = line.value(device).toStdString();
    }
    if (line.isSet(ptt)) {
        if (line.value(ptt).isEmpty()) return refused(QStringLiteral("--ptt: no method given"));
        QString problem;
        const std::optional<PttMethod> method = parsePttMethod(line.value(ptt), &problem);
        if (!method) return refused(QStringLiteral("--ptt: ") + problem);
        job.keying.method = *method;
    }
    // The job's current values are the keying defaults and serve as fallbacks. With --lead-in
    // 2500, integer records the range error and returns the default; the two calls after it then
    // do no reading, and the one error check below refuses the command.
    job.keying.leadInMs = line.integer(leadIn, 0, 2000, job.keying.leadInMs);
    job.keying.tailMs = line.integer(tail, 0, 2000, job.keying.tailMs);
    job.keying.timeoutS = line.integer(timeout, 0, 86400, job.keying.timeoutS);
    if (!line.error().isEmpty()) return refused(line.error());

    command.job = std::move(job);
    return command;
}
