#include "tools/RenderOptions.h"

#include "tones/FreeToneSyntax.h"
#include "tones/ToneCatalogue.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <limits>

namespace {
constexpr std::int32_t kMaxMs = 3600000; // one hour

// A WAV file's sizes are 32-bit: the RIFF size counts the 36 header bytes after it plus the data.
constexpr std::int64_t kMaxDataBytes = 0xFFFFFFFFLL - 36;

const QString kSynopsis = QStringLiteral(
    "Usage: pelmora-render -o FILE.wav (--tone TEXT | --burst | --ctcss N | --dtmf KEYS) [--length MS]\n"
    "                      [--spacing MS] [--level DB] [--left on|off] [--right on|off] [--correction PM]\n");

struct Options {
    QCommandLineOption help{{"h", "help"}, "Show this help."};
    QCommandLineOption output{{"o", "output"}, "The WAV file to write (replaced if it exists).", "FILE.wav"};
    QCommandLineOption tone{"tone", "A free tone of TEXT Hz (for example 1000, 440.5, 1.2e3).", "TEXT"};
    QCommandLineOption burst{"burst", "The 1750 Hz tone burst."};
    QCommandLineOption ctcss{"ctcss", "CTCSS tone number N, 1 (67.0 Hz) to 50 (254.1 Hz).", "N"};
    QCommandLineOption dtmf{"dtmf", "DTMF keys 0-9, A-D, *, #: each a tone, then a spacing.", "KEYS"};
    QCommandLineOption length{"length", "Length of each tone, 1 to 3600000 ms (default 500).", "MS"};
    QCommandLineOption spacing{"spacing", "Silence after each tone, 0 to 3600000 ms (default 0).", "MS"};
    QCommandLineOption level{"level", "Attenuation, 0 to 26 dB (default 6).", "DB"};
    QCommandLineOption left{"left", "Left channel on or off (default on).", "on|off"};
    QCommandLineOption right{"right", "Right channel on or off (default on).", "on|off"};
    QCommandLineOption correction{"correction",
                                  "Sound card clock correction, -50 to 50 per mille (default 0).", "PM"};

    QList<QCommandLineOption> all() const {
        return {help, output, tone, burst, ctcss, dtmf, length, spacing, level, left, right, correction};
    }
};

// A value as shown in a message: control characters would break the one-line report.
QString shown(const QString& value) {
    QString shown;
    for (QChar c : value)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u'?') : c;
    return u'\'' + shown + u'\'';
}

QString dashes(const QCommandLineOption& option) {
    const QString name = option.names().constLast();
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// A whole decimal integer: an optional sign and digits, nothing else (no spaces, no point).
std::optional<qlonglong> strictInteger(const QString& text) {
    qsizetype i = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9') return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) return std::numeric_limits<qlonglong>::max(); // too many digits: out of any range below
    return value;
}

class Reader {
  public:
    explicit Reader(QCommandLineParser& parser) : parser_(parser) {}

    // The value of an integer option, `fallback` when absent; sets the error when it is not valid.
    std::int32_t integer(const QCommandLineOption& option, std::int32_t min, std::int32_t max,
                         std::int32_t fallback) {
        if (!parser_.isSet(option) || !error.isEmpty()) return fallback;
        const QString text = parser_.value(option);
        const std::optional<qlonglong> value = strictInteger(text);
        if (!value) {
            error = QStringLiteral("%1: %2 is not an integer").arg(dashes(option), shown(text));
        } else if (*value < min || *value > max) {
            error = QStringLiteral("%1: %2 is out of range %3..%4")
                        .arg(dashes(option), shown(text))
                        .arg(min)
                        .arg(max);
        } else {
            return static_cast<std::int32_t>(*value);
        }
        return fallback;
    }

    bool flag(const QCommandLineOption& option) {
        if (!parser_.isSet(option) || !error.isEmpty()) return true;
        const QString text = parser_.value(option);
        if (text == u"on") return true;
        if (text == u"off") return false;
        error = QStringLiteral("%1: %2 is neither on nor off").arg(dashes(option), shown(text));
        return true;
    }

    QString error;

  private:
    QCommandLineParser& parser_;
};

RenderCommand refused(const QString& error) {
    RenderCommand command;
    command.error = error;
    return command;
}
} // namespace

QString helpText() {
    QCommandLineParser parser;
    const Options options;
    parser.addOptions(options.all());
    // Keep Qt's aligned option list, under our own synopsis.
    const QString generated = parser.helpText();
    const qsizetype list = generated.indexOf(QStringLiteral("Options:"));
    return kSynopsis + QStringLiteral("\nWrites tones as 16-bit 44100 Hz stereo PCM into a WAV file.\n\n") +
           (list >= 0 ? generated.mid(list) : generated);
}

RenderCommand parseRenderCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options;
    parser.addOptions(options.all());
    if (!parser.parse(arguments)) return refused(parser.errorText());
    if (parser.isSet(options.help)) {
        RenderCommand command;
        command.help = true;
        return command;
    }
    if (!parser.positionalArguments().isEmpty())
        return refused(
            QStringLiteral("unexpected argument %1").arg(shown(parser.positionalArguments().constFirst())));
    for (const QCommandLineOption& option : options.all()) {
        qsizetype times = 0;
        for (const QString& name : option.names())
            times += parser.optionNames().count(name);
        if (times > 1) return refused(QStringLiteral("%1 is given more than once").arg(dashes(option)));
    }

    RenderJob job;
    if (!parser.isSet(options.output) || parser.value(options.output).isEmpty())
        return refused(QStringLiteral("no output file: give -o FILE.wav"));
    job.output = parser.value(options.output);

    const int chosen = parser.isSet(options.tone) + parser.isSet(options.burst) +
                       parser.isSet(options.ctcss) + parser.isSet(options.dtmf);
    if (chosen != 1)
        return refused(QStringLiteral("%1: choose one of --tone, --burst, --ctcss, --dtmf")
                           .arg(chosen == 0 ? QStringLiteral("no tone chosen")
                                            : QStringLiteral("more than one tone chosen")));

    Reader read(parser);
    job.lengthMs = read.integer(options.length, 1, kMaxMs, job.lengthMs);
    job.spacingMs = read.integer(options.spacing, 0, kMaxMs, job.spacingMs);
    job.levelDb = read.integer(options.level, 0, 26, job.levelDb);
    job.correctionPerMille = read.integer(options.correction, -50, 50, job.correctionPerMille);
    job.left = read.flag(options.left);
    job.right = read.flag(options.right);
    const std::int32_t ctcss = read.integer(options.ctcss, 1, kCtcssCount, 0);
    if (!read.error.isEmpty()) return refused(read.error);

    if (parser.isSet(options.tone)) {
        const QString text = parser.value(options.tone);
        const std::optional<ResolvedTone> tone = resolveSelection(0, 0, text);
        if (!tone) return refused(QStringLiteral("--tone: %1 is not a frequency").arg(shown(text)));
        job.tones.push_back({0, tone->frequency, 0.0});
    } else if (parser.isSet(options.burst)) {
        job.tones.push_back({0, resolveSelection(0, kToneBurst, {})->frequency, 0.0});
    } else if (parser.isSet(options.ctcss)) {
        job.tones.push_back({0, resolveSelection(0, ctcss, {})->frequency, 0.0});
    } else {
        const QString keys = parser.value(options.dtmf);
        if (keys.isEmpty()) return refused(QStringLiteral("--dtmf: no keys given"));
        for (QChar c : keys) {
            const int key = dtmfKeyIndexOf(c.unicode());
            if (key == 0)
                return refused(QStringLiteral("--dtmf: %1 is not a DTMF key (0-9, A-D, *, #)").arg(shown(c)));
            const ResolvedTone tone = *resolveSelection(key, 0, {});
            job.tones.push_back({key, tone.frequency, tone.secondFrequency});
        }
    }

    const std::int64_t framesPerTone = framesOf(job.lengthMs) + framesOf(job.spacingMs);
    if (framesPerTone * 4 > kMaxDataBytes / static_cast<std::int64_t>(job.tones.size()))
        return refused(QStringLiteral("the sound would exceed the 4 GB a WAV file can hold"));

    RenderCommand command;
    command.job = std::move(job);
    return command;
}
