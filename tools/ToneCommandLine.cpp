#include "tools/ToneCommandLine.h"

#include "settings/AppVersion.h"
#include "audio/SoftEdges.h"
#include "tones/DcsCodes.h"
#include "tones/SelcallCall.h"
#include "tones/ToneCatalogue.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <utility>

namespace {
constexpr std::int32_t kMaxMs = 3600000; // one hour

struct ToneOptions {
    QCommandLineOption help{{"h", "help"}, "Show this help."};
    QCommandLineOption version{"version", "Show the version."};
    QCommandLineOption tone{"tone", "A free tone of TEXT Hz (for example 1000, 440.5, 1.2e3).", "TEXT"};
    QCommandLineOption burst{"burst", "The 1750 Hz tone burst."};
    QCommandLineOption ctcss{"ctcss",
                             "A CTCSS tone: its number N, 1 (67.0 Hz) to 50 (254.1 Hz), or its frequency "
                             "(for example 88.5).",
                             "N|HZ"};
    QCommandLineOption dcs{"dcs",
                           "A DCS (digital coded squelch) code: one of the 104 standard codes 023 to 754, then N "
                           "(normal, the default) or I (inverted), for example 023N or 754I. It is sent for the "
                           "tone length.",
                           "CODE[N|I]"};
    QCommandLineOption dtmf{"dtmf", "DTMF keys 0-9, A-D, *, #: each a tone, then a spacing.", "KEYS"};
    QCommandLineOption selcall{"selcall",
                               "A five-tone selective call: STANDARD (ZVEI1, ZVEI2, ZVEI3, PZVEI, DZVEI, CCIR1, CCIR2, "
                               "EEA, EIA or CCITT) and 1 to 16 digits 0-9, for example ZVEI1:12345. The tones follow "
                               "each other without a gap, each as long as the standard says.",
                               "STANDARD:DIGITS"};
    QCommandLineOption preamble{"preamble",
                                "With --selcall: the call's first tone lengthened by 0 to 5000 ms, for receivers "
                                "that wake from battery saving (default 0, as the standard says).",
                                "MS"};
    QCommandLineOption length{"length", "Length of each tone, 1 to 3600000 ms (default 500).", "MS"};
    QCommandLineOption spacing{"spacing", "Silence after each tone, 0 to 3600000 ms (default 0).", "MS"};
    QCommandLineOption level{"level", "Attenuation, 0 to 26 dB (default 6).", "DB"};
    QCommandLineOption left{"left", "Left channel on or off (default on).", "on|off"};
    QCommandLineOption right{"right", "Right channel on or off (default on).", "on|off"};
    QCommandLineOption correction{"correction",
                                  "Sound card clock correction, -50 to 50 per mille (default 0).", "PM"};
    QCommandLineOption softEdges{"soft-edges",
                                 "Soft edges: each tone rises and falls as a raised cosine over its first and last "
                                 "MS ms, 1 to 10, inside its length (default off).",
                                 "MS"};

    // The options that choose the tone or say how it sounds.
    QList<QCommandLineOption> tones() const {
        return {tone,  burst,   ctcss, dcs,   dtmf,       selcall,  preamble,
                length, spacing, level, left, right, correction, softEdges};
    }
};

const ToneOptions& toneOptions() {
    static const ToneOptions options;
    return options;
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
} // namespace

int ctcssNumberOf(const QString& text) {
    if (const std::optional<qlonglong> number = strictInteger(text))
        if (*number >= 1 && *number <= kCtcssCount) return static_cast<int>(*number);
    // A frequency: digits with at most one decimal that is not zero (the catalogue's are to 0.1 Hz).
    static const QRegularExpression frequency(QStringLiteral("^([0-9]{1,4})(?:\\.([0-9])0*)?$"));
    const QRegularExpressionMatch match = frequency.match(text);
    if (!match.hasMatch()) return 0;
    const int tenths = match.captured(1).toInt() * 10 + (match.hasCaptured(2) ? match.captured(2).toInt() : 0);
    for (int n = 1; n <= kCtcssCount; ++n)
        if (std::lround(kCtcssFrequencies[n] * 10) == tenths) return n;
    return 0;
}

QString unheardToneProblem(const ToneRequest& request, std::int32_t sampleRate) {
    if (!request.left && !request.right) return QStringLiteral("--left off --right off: nothing would be heard");
    if (request.kind != ToneRequest::Kind::FreeTone) return {};
    const double sounding = resolveSelection(0, 0, request.freeToneText)->frequency *
                            (1.0 + static_cast<double>(request.correctionPerMille) / 1000.0);
    const double nyquist = sampleRate / 2.0;
    if (sounding > 0.0 && sounding < nyquist) return {};
    return QStringLiteral("--tone: %1 would sound at %2 Hz: a tone must be above 0 Hz and below %3 Hz, half the "
                          "sample rate")
        .arg(shownValue(request.freeToneText), QString::number(sounding, 'g', 10), QString::number(nyquist));
}

QString shownValue(const QString& value) {
    QString shown;
    for (QChar c : value)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u'?') : c;
    return u'\'' + shown + u'\'';
}

ToneCommandLine::ToneCommandLine(QString tool, QString synopsis, QString description)
    : tool_(std::move(tool)), synopsis_(std::move(synopsis)), description_(std::move(description)) {
    const ToneOptions& options = toneOptions();
    options_ = {options.help, options.version};
    options_ += options.tones();
}

void ToneCommandLine::addOption(const QCommandLineOption& option) { options_ += option; }

QString ToneCommandLine::dashes(const QCommandLineOption& option) {
    const QString name = option.names().constLast();
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

ToneCommandLine::Outcome ToneCommandLine::parse(const QStringList& arguments) {
    parser_.addOptions(options_);
    if (!parser_.parse(arguments)) {
        refuse(parser_.errorText());
        return Outcome::Refused;
    }
    if (parser_.isSet(toneOptions().help)) return Outcome::Help;
    if (parser_.isSet(toneOptions().version)) return Outcome::Version;
    if (!parser_.positionalArguments().isEmpty()) {
        refuse(QStringLiteral("unexpected argument %1").arg(shownValue(parser_.positionalArguments().constFirst())));
        return Outcome::Refused;
    }
    for (const QCommandLineOption& option : options_) {
        qsizetype times = 0;
        for (const QString& name : option.names())
            times += parser_.optionNames().count(name);
        if (times > 1) {
            refuse(QStringLiteral("%1 is given more than once").arg(dashes(option)));
            return Outcome::Refused;
        }
    }
    return Outcome::Parsed;
}

QString ToneCommandLine::helpText() const {
    QCommandLineParser parser;
    parser.addOptions(options_);
    // Keep Qt's aligned option list, under our own synopsis.
    const QString generated = parser.helpText();
    const qsizetype list = generated.indexOf(QStringLiteral("Options:"));
    return synopsis_ + u'\n' + description_ + QStringLiteral("\n\n") + (list >= 0 ? generated.mid(list) : generated);
}

QString ToneCommandLine::versionText() const { return tool_ + u' ' + QString::fromLatin1(kAppVersion); }

void ToneCommandLine::refuse(const QString& problem) {
    if (error_.isEmpty()) error_ = problem;
}

std::int32_t ToneCommandLine::integer(const QCommandLineOption& option, std::int32_t min, std::int32_t max,
                                      std::int32_t fallback) {
    if (!parser_.isSet(option) || !error_.isEmpty()) return fallback;
    const QString text = parser_.value(option);
    const std::optional<qlonglong> value = strictInteger(text);
    if (!value) {
        refuse(QStringLiteral("%1: %2 is not an integer").arg(dashes(option), shownValue(text)));
    } else if (*value < min || *value > max) {
        refuse(QStringLiteral("%1: %2 is out of range %3..%4").arg(dashes(option), shownValue(text)).arg(min).arg(max));
    } else {
        return static_cast<std::int32_t>(*value);
    }
    return fallback;
}

bool ToneCommandLine::flag(const QCommandLineOption& option) {
    if (!parser_.isSet(option) || !error_.isEmpty()) return true;
    const QString text = parser_.value(option);
    if (text == u"on") return true;
    if (text == u"off") return false;
    refuse(QStringLiteral("%1: %2 is neither on nor off").arg(dashes(option), shownValue(text)));
    return true;
}

bool ToneCommandLine::anyToneOption() const {
    for (const QCommandLineOption& option : toneOptions().tones())
        if (parser_.isSet(option)) return true;
    return false;
}

std::optional<ToneRequest> ToneCommandLine::toneRequest() {
    const ToneOptions& options = toneOptions();
    const int chosen = parser_.isSet(options.tone) + parser_.isSet(options.burst) + parser_.isSet(options.ctcss) +
                       parser_.isSet(options.dcs) + parser_.isSet(options.dtmf) + parser_.isSet(options.selcall);
    if (chosen != 1)
        refuse(QStringLiteral("%1: choose one of --tone, --burst, --ctcss, --dcs, --dtmf, --selcall")
                   .arg(chosen == 0 ? QStringLiteral("no tone chosen") : QStringLiteral("more than one tone chosen")));

    ToneRequest request;
    if (parser_.isSet(options.selcall) && parser_.isSet(options.length))
        refuse(QStringLiteral("--length does not apply to --selcall: the standard sets the tone length"));
    if (parser_.isSet(options.preamble) && !parser_.isSet(options.selcall))
        refuse(QStringLiteral("--preamble applies to --selcall only"));
    request.preambleMs = integer(options.preamble, 0, kMaxSelcallPreambleMs, request.preambleMs);
    request.lengthMs = integer(options.length, 1, kMaxMs, request.lengthMs);
    request.spacingMs = integer(options.spacing, 0, kMaxMs, request.spacingMs);
    request.levelDb = integer(options.level, 0, 26, request.levelDb);
    request.correctionPerMille = integer(options.correction, -50, 50, request.correctionPerMille);
    request.softEdgeMs = integer(options.softEdges, kMinSoftEdgeMs, kMaxSoftEdgeMs, request.softEdgeMs);
    request.left = flag(options.left);
    request.right = flag(options.right);
    if (!error_.isEmpty()) return std::nullopt;

    if (parser_.isSet(options.tone)) {
        request.kind = ToneRequest::Kind::FreeTone;
        request.freeToneText = parser_.value(options.tone);
        if (!resolveSelection(0, 0, request.freeToneText))
            refuse(QStringLiteral("--tone: %1 is not a frequency").arg(shownValue(request.freeToneText)));
    } else if (parser_.isSet(options.burst)) {
        request.kind = ToneRequest::Kind::Burst;
    } else if (parser_.isSet(options.ctcss)) {
        request.kind = ToneRequest::Kind::Ctcss;
        const QString text = parser_.value(options.ctcss);
        request.ctcssNumber = ctcssNumberOf(text);
        if (request.ctcssNumber == 0)
            refuse(QStringLiteral("--ctcss: %1 is neither a CTCSS tone number (1 to 50) nor a CTCSS frequency")
                       .arg(shownValue(text)));
    } else if (parser_.isSet(options.dcs)) {
        request.kind = ToneRequest::Kind::Dcs;
        const QString text = parser_.value(options.dcs);
        const DcsCodeChoice choice = parseDcsCode(text);
        request.dcsCode = choice.code;
        request.dcsInverted = choice.inverted;
        if (!choice.problem.isEmpty()) refuse(QStringLiteral("--dcs: %1: %2").arg(shownValue(text), choice.problem));
    } else if (parser_.isSet(options.selcall)) {
        request.kind = ToneRequest::Kind::Selcall;
        readSelcall(parser_.value(options.selcall), request);
    } else {
        request.kind = ToneRequest::Kind::Dtmf;
        request.dtmfKeys = parser_.value(options.dtmf);
        if (request.dtmfKeys.isEmpty()) refuse(QStringLiteral("--dtmf: no keys given"));
        for (QChar c : request.dtmfKeys) {
            if (dtmfKeyIndexOf(c.unicode()) == 0) {
                refuse(QStringLiteral("--dtmf: %1 is not a DTMF key (0-9, A-D, *, #)").arg(shownValue(c)));
                break;
            }
        }
    }
    if (!error_.isEmpty()) return std::nullopt;
    return request;
}

void ToneCommandLine::readSelcall(const QString& text, ToneRequest& request) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        refuse(QStringLiteral("--selcall: %1 is not STANDARD:DIGITS (for example ZVEI1:12345)").arg(shownValue(text)));
        return;
    }
    const QString name = text.left(colon);
    request.selcallStandard = selcallStandardNamed(name);
    if (!request.selcallStandard) {
        refuse(QStringLiteral("--selcall: %1 is not a selcall standard (%2)").arg(shownValue(name), selcallStandardNames()));
        return;
    }
    request.selcallDigits = text.mid(colon + 1);
    const QString problem = selcallDigitsProblem(request.selcallDigits);
    if (!problem.isEmpty()) {
        refuse(QStringLiteral("--selcall: %1: %2").arg(shownValue(text), problem));
        return;
    }
    request.lengthMs = request.selcallStandard->toneMs;
}

bool ToneCommandLine::parseInto(const QStringList& arguments, QString& print, QString& refusal) {
    switch (parse(arguments)) {
    case Outcome::Help:
        print = helpText();
        return false;
    case Outcome::Version:
        print = versionText() + u'\n';
        return false;
    case Outcome::Refused:
        refusal = error();
        return false;
    case Outcome::Parsed:
        break;
    }
    return true;
}
