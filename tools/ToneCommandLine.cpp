/*
 * Turns the shared tone options of the command-line tools into a ToneRequest, or into the first
 * problem found. The constructor and addOption collect options, parse hands them to Qt's parser
 * and settles help, version and repeated options, and toneRequest then reads the signals in the
 * order given, followed by the settings common to all of them. The readers share error_: refuse
 * keeps the first problem, and later reads fall back to defaults, so a caller can read several
 * values and check once. unheardToneProblem is a separate step, since it needs the sample rate.
 */
#include "tools/ToneCommandLine.h"

#include "settings/AppVersion.h"
#include "audio/SoftEdges.h"
#include "audio/SubToneMix.h"
#include "tones/DcsCodes.h"
#include "tones/MorseCode.h"
#include "tones/SelcallCall.h"
#include "tones/SubToneSetting.h"
#include "tones/ToneCatalogue.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
constexpr std::int32_t kMaxMs = 3600000; // one hour

// The one definition of each shared option, used for parsing, for the help text and for the names
// in messages. A new option must also be listed in tones(), or the parser will not know it.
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
    QCommandLineOption cw{"cw",
                          "CW identification: TEXT in Morse (A-Z, 0-9, / ? . , = and spaces), for example "
                          "\"DE F4XYZ\".",
                          "TEXT"};
    QCommandLineOption twoTone{"two-tone",
                               "Two equal tones at once, each 6 dB below a single tone as a DTMF pair is (the SSB "
                               "linearity test, for example 700,1900), for the tone length.",
                               "F1,F2"};
    QCommandLineOption paging{"paging", "Two-tone sequential paging: tone A for 1 s, then tone B for 3 s, gapless.",
                              "A,B"};
    QCommandLineOption subtone{"subtone",
                               "A sub-tone under every signal of the transmission, gaps included: a CTCSS tone by "
                               "number (1 to 50) or frequency (88.5), or a DCS code (023N, 754I).",
                               "N|HZ|CODE[N|I]"};
    QCommandLineOption subtoneLevel{"subtone-level",
                                    "The sub-tone's level in dB below a single tone, 0 to 30 (default 12).", "DB"};
    QCommandLineOption turnOff{"turn-off",
                               "Squelch-tail turn-off at the end: the CTCSS tone 180 ms more with its phase "
                               "reversed, or 180 ms of the 134.4 Hz DCS turn-off tone."};
    QCommandLineOption wpm{"wpm", "CW speed, 5 to 50 words per minute (default 20).", "N"};
    QCommandLineOption cwPitch{"cw-pitch", "CW pitch, 300 to 3000 Hz (default 800).", "HZ"};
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
        // Help and version are left out, because anyToneOption uses this list to tell whether a
        // tone was asked for.
        return {tone,   burst,   ctcss, dcs,  dtmf,  selcall,    cw,        twoTone, paging,  preamble, subtone,
                subtoneLevel, turnOff, wpm, cwPitch, length, spacing, level, left,    right, correction, softEdges};
    }
    // The options that each add a signal to the transmission, in command-line order; each may come again.
    QList<QCommandLineOption> signalOptions() const { return {tone, burst, ctcss, dcs, dtmf, selcall, cw, twoTone, paging}; }
};

// Built on first use and shared by all callers, so options can be compared by name wherever they
// are read.
const ToneOptions& toneOptions() {
    static const ToneOptions options;
    return options;
}

// A whole decimal integer: an optional sign and digits, nothing else (no spaces, no point).
std::optional<qlonglong> strictInteger(const QString& text) {
    // Skips a sign. An empty text and a lone sign both leave no digits and give no number.
    qsizetype i = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9') return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // This holds for too many digits after a minus sign as well: the largest value stands for both
    // directions, and the messages show the typed text, not this number.
    if (!ok) return std::numeric_limits<qlonglong>::max(); // too many digits: out of any range below
    return value;
}
} // namespace

// Returns 0 when the text is neither a number in range nor a known frequency; callers test for
// that. A whole number beyond the count is still tried as a frequency: 67 is no tone number, but
// goes on to the frequency lookup.
int ctcssNumberOf(const QString& text) {
    if (const std::optional<qlonglong> number = strictInteger(text))
        if (*number >= 1 && *number <= kCtcssCount) return static_cast<int>(*number);
    return ctcssNumberOfFrequency(text);
}

// Refuses a request that would be silent or whose freely chosen frequencies cannot be played at
// this sample rate. Returns an empty string when there is nothing to refuse.
QString unheardToneProblem(const ToneRequest& request, std::int32_t sampleRate) {
    if (!request.left && !request.right) return QStringLiteral("--left off --right off: nothing would be heard");
    // The limit applies to the frequency after correction. At 44100 Hz half the rate is 22050 Hz:
    // a tone of 21500 Hz fits by itself, but a correction of 50 per mille makes it 22575 Hz, which
    // is refused.
    const double correction = 1.0 + static_cast<double>(request.correctionPerMille) / 1000.0;
    const double nyquist = sampleRate / 2.0;
    const auto problem = [&](const QString& option, const QString& value, double hz) -> QString {
        const double sounding = hz * correction;
        // Both ends are excluded: zero and negative frequencies fail as well as exactly half the
        // sample rate.
        if (sounding > 0.0 && sounding < nyquist) return {};
        return QStringLiteral("%1: %2 would sound at %3 Hz: a tone must be above 0 Hz and below %4 Hz, half the "
                              "sample rate")
            .arg(option, shownValue(value), QString::number(sounding, 'g', 10), QString::number(nyquist));
    };
    for (const SignalRequest& signal : request.parts) {
        QString found;
        switch (signal.kind) {
        case SignalRequest::Kind::FreeTone:
            found = problem(QStringLiteral("--tone"), signal.freeToneText,
                            resolveSelection(0, 0, signal.freeToneText)->frequency);
            break;
        case SignalRequest::Kind::TwoTone:
        case SignalRequest::Kind::Paging: {
            const QString option = signal.kind == SignalRequest::Kind::TwoTone ? QStringLiteral("--two-tone")
                                                                                : QStringLiteral("--paging");
            found = problem(option, QString::number(signal.firstHz), signal.firstHz);
            // The second frequency is looked at only when the first one fits, so the message names
            // the first that does not.
            if (found.isEmpty()) found = problem(option, QString::number(signal.secondHz), signal.secondHz);
            break;
        }
        case SignalRequest::Kind::Cw:
            // All CW signals share the request's pitch, so the option named is --cw-pitch and not
            // --cw.
            found = problem(QStringLiteral("--cw-pitch"), QString::number(request.cwPitchHz), request.cwPitchHz);
            break;
        // The remaining kinds take their frequencies from fixed sets and not from a number the
        // user is free to choose.
        default:
            break;
        }
        if (!found.isEmpty()) return found;
    }
    return {};
}

// Quotes a value for a message. Control characters become question marks, so a line break or an
// escape character in an argument can neither split the one-line message nor act on the terminal.
QString shownValue(const QString& value) {
    QString shown;
    for (QChar c : value)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u'?') : c;
    return u'\'' + shown + u'\'';
}

ToneCommandLine::ToneCommandLine(QString tool, QString synopsis, QString description)
    : tool_(std::move(tool)), synopsis_(std::move(synopsis)), description_(std::move(description)) {
    // Help and version come first and the tone options next; a tool's own options follow through
    // addOption, and the help text is generated from the list in this order.
    const ToneOptions& options = toneOptions();
    options_ = {options.help, options.version};
    options_ += options.tones();
}

void ToneCommandLine::addOption(const QCommandLineOption& option) { options_ += option; }

// Uses an option's last name: the help option, known as h and help, is shown as --help. A name of
// one letter would get a single dash.
QString ToneCommandLine::dashes(const QCommandLineOption& option) {
    const QString name = option.names().constLast();
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Needs every addOption call to have been made. Only on Parsed may the values be read; Refused
// leaves the reason in error_.
ToneCommandLine::Outcome ToneCommandLine::parse(const QStringList& arguments) {
    parser_.addOptions(options_);
    if (!parser_.parse(arguments)) {
        refuse(parser_.errorText());
        return Outcome::Refused;
    }
    // Help and version win over stray arguments and repeated options, which are checked below, but
    // not over an unknown option or a missing value, which Qt's parser has already refused.
    if (parser_.isSet(toneOptions().help)) return Outcome::Help;
    if (parser_.isSet(toneOptions().version)) return Outcome::Version;
    if (!parser_.positionalArguments().isEmpty()) {
        refuse(QStringLiteral("unexpected argument %1").arg(shownValue(parser_.positionalArguments().constFirst())));
        return Outcome::Refused;
    }
    const QList<QCommandLineOption> signalOptions = toneOptions().signalOptions();
    for (const QCommandLineOption& option : options_) {
        // Signal options are exempt because each occurrence adds a signal; a repeated setting
        // would leave it unclear which value is meant.
        if (std::any_of(signalOptions.begin(), signalOptions.end(),
                        [&](const QCommandLineOption& o) { return o.names() == option.names(); }))
            continue;
        qsizetype times = 0;
        // optionNames has an entry for each occurrence under the name that was typed, so the
        // counts of all names are added: one use under each of two names makes 2.
        for (const QString& name : option.names())
            times += parser_.optionNames().count(name);
        if (times > 1) {
            refuse(QStringLiteral("%1 is given more than once").arg(dashes(option)));
            return Outcome::Refused;
        }
    }
    return Outcome::Parsed;
}

// Uses a parser of its own, so the text does not depend on whether parse has run.
QString ToneCommandLine::helpText() const {
    QCommandLineParser parser;
    parser.addOptions(options_);
    // Keep Qt's aligned option list, under our own synopsis.
    const QString generated = parser.helpText();
    // Everything before this heading is Qt's own usage text, which the synopsis replaces. If the
    // heading is not found, the whole generated text is kept.
    const qsizetype list = generated.indexOf(QStringLiteral("Options:"));
    return synopsis_ + u'\n' + description_ + QStringLiteral("\n\n") + (list >= 0 ? generated.mid(list) : generated);
}

QString ToneCommandLine::versionText() const { return tool_ + u' ' + QString::fromLatin1(kAppVersion); }

// Keeps the first problem only. Checks can therefore go on after a refusal without changing the
// message, and the order of the checks decides which one the user sees.
void ToneCommandLine::refuse(const QString& problem) {
    if (error_.isEmpty()) error_ = problem;
}

// Returns the fallback when the option is absent, when its value is refused and when an earlier
// problem stands, so the result counts only once error_ is known to be empty. The fallback itself
// is not checked against the range, which lets a default such as soft edges off lie outside what
// the option accepts.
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

// An absent option counts as on, and so does a refused one; only the exact word off gives false.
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

// Builds the request in three passes: the signals, then which options go with them, then the
// values. Call it after parse has returned Parsed; nullopt means that error() holds the reason.
std::optional<ToneRequest> ToneCommandLine::toneRequest() {
    const ToneOptions& options = toneOptions();
    ToneRequest request;
    // The signals in the order given: each option's values come in order, their names in the order given.
    const QList<QCommandLineOption> signalOptions = options.signalOptions();
    // Counts the values already used of each signal option. For --tone 1000 --burst --tone 1200
    // the names come as tone, burst, tone; the first tone takes value 0, which is 1000, and the
    // last takes value 1, which is 1200, so the burst stays between them.
    QList<qsizetype> taken(signalOptions.size(), 0);
    for (const QString& name : parser_.optionNames()) {
        for (qsizetype i = 0; i < signalOptions.size() && error_.isEmpty(); ++i) {
            if (!signalOptions[i].names().contains(name)) continue;
            const QStringList values = parser_.values(signalOptions[i]);
            // The burst has no value, so its list is empty and value() gives an empty string where
            // indexing would run past the end.
            const QString value = values.value(taken[i]++);
            if (const std::optional<SignalRequest> signal = readSignal(signalOptions[i], value))
                request.parts.push_back(*signal);
        }
    }
    // Leaves before the check for an empty request, as the parts may be incomplete after a refused
    // signal.
    if (!error_.isEmpty()) return std::nullopt;
    if (request.parts.empty())
        refuse(QStringLiteral("no tone chosen: give --tone, --burst, --ctcss, --dcs, --dtmf, --selcall, --cw, "
                              "--two-tone or --paging"));

    // True for an empty list too. That does no harm: an empty request has already been refused, so
    // the --length message below is not recorded, and the function returns before the first part
    // is used.
    const auto only = [&](SignalRequest::Kind kind) {
        return std::all_of(request.parts.begin(), request.parts.end(),
                           [kind](const SignalRequest& signal) { return signal.kind == kind; });
    };
    const auto any = [&](SignalRequest::Kind kind) {
        return std::any_of(request.parts.begin(), request.parts.end(),
                           [kind](const SignalRequest& signal) { return signal.kind == kind; });
    };
    // Refused only when every signal is a call. In a mixed transmission such as a call followed by
    // a free tone, the length still applies to the other signals.
    if (parser_.isSet(options.length) && only(SignalRequest::Kind::Selcall))
        refuse(QStringLiteral("--length does not apply to --selcall: the standard sets the tone length"));
    if (parser_.isSet(options.preamble) && !any(SignalRequest::Kind::Selcall))
        refuse(QStringLiteral("--preamble applies to --selcall only"));
    // One CW signal among others is enough to make these options valid.
    for (const QCommandLineOption& option : {options.wpm, options.cwPitch})
        if (parser_.isSet(option) && !any(SignalRequest::Kind::Cw))
            refuse(QStringLiteral("%1 applies to --cw only").arg(dashes(option)));
    // From here each value is read with its default as the fallback, and a single check after the
    // last one covers them all.
    request.preambleMs = integer(options.preamble, 0, kMaxSelcallPreambleMs, request.preambleMs);
    request.lengthMs = integer(options.length, 1, kMaxMs, request.lengthMs);
    request.spacingMs = integer(options.spacing, 0, kMaxMs, request.spacingMs);
    request.levelDb = integer(options.level, 0, 26, request.levelDb);
    request.correctionPerMille = integer(options.correction, -50, 50, request.correctionPerMille);
    request.softEdgeMs = integer(options.softEdges, kMinSoftEdgeMs, kMaxSoftEdgeMs, request.softEdgeMs);
    request.cwWpm = integer(options.wpm, kMinCwWpm, kMaxCwWpm, kDefaultCwWpm);
    request.cwPitchHz = integer(options.cwPitch, kMinCwPitchHz, kMaxCwPitchHz, kDefaultCwPitchHz);
    request.left = flag(options.left);
    request.right = flag(options.right);
    // Comes after the signals have been read, because a sub-tone is refused beside certain kinds
    // of them.
    readSubTone(request);
    request.turnOff = parser_.isSet(options.turnOff);
    // Past this point there is at least one signal, and each call among them has its standard set,
    // which the line below relies on.
    if (!error_.isEmpty()) return std::nullopt;
    // A call alone keeps its standard's tone length (the size of what is written is reckoned from it).
    if (only(SignalRequest::Kind::Selcall)) request.lengthMs = request.parts.front().selcallStandard->toneMs;
    return request;
}

// Fills in either the CTCSS number or the DCS code of the sub-tone, never both. Without --subtone
// neither is touched.
void ToneCommandLine::readSubTone(ToneRequest& request) {
    const ToneOptions& options = toneOptions();
    if (parser_.isSet(options.subtoneLevel) && !parser_.isSet(options.subtone))
        refuse(QStringLiteral("--subtone-level applies to --subtone only"));
    // Read before the early return, so the level has its default even when there is no sub-tone.
    request.subToneLevelDb = integer(options.subtoneLevel, kMinSubToneLevelDb, kMaxSubToneLevelDb, kDefaultSubToneLevelDb);
    if (!parser_.isSet(options.subtone) || !error_.isEmpty()) return;
    const QString text = parser_.value(options.subtone);
    for (const SignalRequest& signal : request.parts)
        if (signal.kind == SignalRequest::Kind::Ctcss || signal.kind == SignalRequest::Kind::Dcs) {
            refuse(QStringLiteral("--subtone: not with --ctcss or --dcs, which are themselves squelch tones"));
            return;
        }
    // A CTCSS tone by number or frequency, else a DCS code.
    if (const int number = ctcssNumberOf(text); number != 0) {
        // The CTCSS reading goes first, so a bare integer from 1 to 50 is a tone number even with
        // leading zeros: 023 selects tone 23. With the letter, 023N is no integer and can go on to
        // the DCS reading.
        request.subTone.ctcssNumber = number;
        return;
    }
    const DcsCodeChoice choice = parseDcsCode(text);
    // The DCS parser's own wording is dropped here, since the text may have been meant as a CTCSS
    // tone.
    if (!choice.problem.isEmpty()) {
        refuse(QStringLiteral("--subtone: %1 is neither a CTCSS tone (1 to 50, or its frequency) nor a DCS code")
                   .arg(shownValue(text)));
        return;
    }
    request.subTone.dcsCode = choice.code;
    request.subTone.dcsInverted = choice.inverted;
}

// Reads two comma-separated numbers into the signal. Whether they can be played is not judged
// here: -5,700 passes and is left to unheardToneProblem.
bool ToneCommandLine::readPair(const QString& name, const QString& text, SignalRequest& signal) {
    const QStringList parts = text.split(u',');
    bool firstOk = false, secondOk = false;
    // With one part or three, both flags stay false and the text is refused below.
    if (parts.size() == 2) {
        signal.firstHz = parts[0].toDouble(&firstOk);
        signal.secondHz = parts[1].toDouble(&secondOk);
    }
    if (firstOk && secondOk && std::isfinite(signal.firstHz) && std::isfinite(signal.secondHz)) return true;
    refuse(QStringLiteral("%1: %2 is not two frequencies in Hz, as 700,1900").arg(name, shownValue(text)));
    return false;
}

// Finds the signal's kind by comparing option names, then fills in the fields that kind uses. Must
// be entered with error_ empty, since the result is judged by it at the end; the loop in
// toneRequest sees to that.
std::optional<SignalRequest> ToneCommandLine::readSignal(const QCommandLineOption& option, const QString& value) {
    const ToneOptions& options = toneOptions();
    SignalRequest signal;
    if (option.names() == options.tone.names()) {
        signal.kind = SignalRequest::Kind::FreeTone;
        signal.freeToneText = value;
        if (!resolveSelection(0, 0, value)) refuse(QStringLiteral("--tone: %1 is not a frequency").arg(shownValue(value)));
    } else if (option.names() == options.burst.names()) {
        signal.kind = SignalRequest::Kind::Burst;
    } else if (option.names() == options.ctcss.names()) {
        signal.kind = SignalRequest::Kind::Ctcss;
        signal.ctcssNumber = ctcssNumberOf(value);
        if (signal.ctcssNumber == 0)
            refuse(QStringLiteral("--ctcss: %1 is neither a CTCSS tone number (1 to 50) nor a CTCSS frequency")
                       .arg(shownValue(value)));
    } else if (option.names() == options.dcs.names()) {
        signal.kind = SignalRequest::Kind::Dcs;
        const DcsCodeChoice choice = parseDcsCode(value);
        // Copied before the problem is looked at; after a refusal the signal is dropped, so these
        // values go no further.
        signal.dcsCode = choice.code;
        signal.dcsInverted = choice.inverted;
        if (!choice.problem.isEmpty()) refuse(QStringLiteral("--dcs: %1: %2").arg(shownValue(value), choice.problem));
    } else if (option.names() == options.selcall.names()) {
        signal.kind = SignalRequest::Kind::Selcall;
        readSelcall(value, signal);
    } else if (option.names() == options.cw.names()) {
        signal.kind = SignalRequest::Kind::Cw;
        signal.cwText = value;
        if (const QString problem = morseTextProblem(value); !problem.isEmpty())
            refuse(QStringLiteral("--cw: %1: %2").arg(shownValue(value), problem));
    } else if (option.names() == options.twoTone.names() || option.names() == options.paging.names()) {
        signal.kind = option.names() == options.twoTone.names() ? SignalRequest::Kind::TwoTone : SignalRequest::Kind::Paging;
        // The result is not needed here, because a failed pair has set error_, which is tested at
        // the end.
        readPair(dashes(option), value, signal);
    } else {
        // DTMF is what remains after the other comparisons, so a new signal option needs its own
        // branch above; without one its value would be read as keys.
        signal.kind = SignalRequest::Kind::Dtmf;
        signal.dtmfKeys = value;
        // The loop below finds nothing wrong with an empty text, so that case is refused
        // separately.
        if (value.isEmpty()) refuse(QStringLiteral("--dtmf: no keys given"));
        for (QChar c : value) {
            if (dtmfKeyIndexOf(c.unicode()) == 0) {
                refuse(QStringLiteral("--dtmf: %1 is not a DTMF key (0-9, A-D, *, #)").arg(shownValue(c)));
                // One bad key is enough; the message names the first.
                break;
            }
        }
    }
    if (!error_.isEmpty()) return std::nullopt;
    return signal;
}

// Splits the text at its first colon and checks the standard before the digits, so an unknown
// standard is reported even when the digits are wrong too.
void ToneCommandLine::readSelcall(const QString& text, SignalRequest& signal) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        refuse(QStringLiteral("--selcall: %1 is not STANDARD:DIGITS (for example ZVEI1:12345)").arg(shownValue(text)));
        return;
    }
    const QString name = text.left(colon);
    signal.selcallStandard = selcallStandardNamed(name);
    if (!signal.selcallStandard) {
        refuse(QStringLiteral("--selcall: %1 is not a selcall standard (%2)").arg(shownValue(name), selcallStandardNames()));
        return;
    }
    // Takes everything after the first colon, further colons included: ZVEI1:12:3 gives 12:3,
    // which goes to the digit check as a whole.
    signal.selcallDigits = text.mid(colon + 1);
    const QString problem = selcallDigitsProblem(signal.selcallDigits);
    if (!problem.isEmpty()) refuse(QStringLiteral("--selcall: %1: %2").arg(shownValue(text), problem));
}

// True means that the values can be read. On false exactly one text has been set: print for help
// and version, refusal for a problem.
bool ToneCommandLine::parseInto(const QStringList& arguments, QString& print, QString& refusal) {
    switch (parse(arguments)) {
    case Outcome::Help:
        print = helpText();
        return false;
    case Outcome::Version:
        // The version text has no line end of its own, and the caller prints this string
        // unchanged.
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
