#pragma once
// The command line both tools share: the tone options (which tone, its length, spacing, level, channels
// and clock correction), --help and --version, each tool adding options of its own. Every problem is
// one line naming the option and the value; the tools refuse with it.
#include "audio/SubToneMix.h"
#include "tones/MorseCode.h"
#include "tones/SubToneSetting.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct SelcallStandard;

// One signal as the user asked for it, before it is resolved to frequencies.
struct SignalRequest {
    enum class Kind { FreeTone, Burst, Ctcss, Dtmf, Selcall, Dcs, Cw, TwoTone, Paging };
    Kind kind = Kind::Burst;
    QString freeToneText; // FreeTone: a frequency the program reads (FreeToneSyntax)
    int ctcssNumber = 0;  // Ctcss: 1..50
    int dcsCode = 0;      // Dcs: one of the standard codes, 23 for 023
    bool dcsInverted = false;
    QString dtmfKeys;     // Dtmf: key characters only, as given
    const SelcallStandard* selcallStandard = nullptr; // Selcall: the standard named
    QString selcallDigits;                            // Selcall: 1 to 16 digits 0-9
    QString cwText;                                   // Cw: the text to send
    double firstHz = 0.0, secondHz = 0.0;             // TwoTone, Paging: the two tones
};

// The sub-tone under every signal: a CTCSS tone or a DCS code (none when both are empty).
using SubToneRequest = SubToneSetting;

// What the user asked for: the signals in command-line order, one transmission, and how they sound.
struct ToneRequest {
    std::vector<SignalRequest> parts; // the signals, in command-line order
    std::int32_t lengthMs = 500; // each tone and key; a call's tones are as its standard says
    std::int32_t spacingMs = 0;  // after each tone, key and signal
    std::int32_t levelDb = 6;
    bool left = true;
    bool right = true;
    std::int32_t correctionPerMille = 0;
    std::int32_t softEdgeMs = 0; // 0 off, else 1..10
    std::int32_t preambleMs = 0; // a call's first tone this much longer
    SubToneRequest subTone;
    std::int32_t subToneLevelDb = kDefaultSubToneLevelDb;
    bool turnOff = false;
    std::int32_t cwWpm = kDefaultCwWpm;
    std::int32_t cwPitchHz = kDefaultCwPitchHz;
};

// A CTCSS tone as hams name it: its number in the catalogue (a whole number 1..50) or its frequency
// exactly as the catalogue lists it (88.5, 88.50, 100, 100.0). 0 for anything else.
int ctcssNumberOf(const QString& text);

// Why the signals asked for would not be heard as asked at `sampleRate` frames per second: a tone (a free tone,
// a two-tone or paging tone, the CW pitch) whose frequency after the clock correction is not above 0 Hz and
// below half the sample rate (it would alias or be still), or both channels off. Empty when they would be.
QString unheardToneProblem(const ToneRequest& request, std::int32_t sampleRate);

// A value as shown in a message: quoted, control characters (which would break the one line) as '?'.
QString shownValue(const QString& value);

class ToneCommandLine {
public:
    // `tool` names the program ("pelmora-send"); `synopsis` is the usage text that heads --help and
    // `description` the paragraph after it.
    ToneCommandLine(QString tool, QString synopsis, QString description);

    // A tool's own option, listed in --help after the tone options. Each option may be given once.
    void addOption(const QCommandLineOption& option);

    enum class Outcome { Help, Version, Parsed, Refused };
    // `arguments` includes the program name first, as QCoreApplication::arguments() gives it.
    Outcome parse(const QStringList& arguments);
    // parse(), for a tool's command: true when the arguments were read and the tool goes on; false with
    // `print` set (--help, --version) or `refusal` set when there is nothing more to read.
    bool parseInto(const QStringList& arguments, QString& print, QString& refusal);

    QString helpText() const;
    QString versionText() const; // "pelmora-send 1.1.2"

    // After parse: the tool's own options. A refusal found here is kept in error() (the first one wins).
    bool isSet(const QCommandLineOption& option) const { return parser_.isSet(option); }
    QString value(const QCommandLineOption& option) const { return parser_.value(option); }
    // An integer option's value, `fallback` when absent or not valid (then error() says why).
    std::int32_t integer(const QCommandLineOption& option, std::int32_t min, std::int32_t max,
                         std::int32_t fallback);
    // Whether any tone option (the tone chosen or how it sounds) was given.
    bool anyToneOption() const;
    // The signals asked for, in command-line order; empty (error() set) when none or an invalid one was given.
    std::optional<ToneRequest> toneRequest();
    void refuse(const QString& problem); // a tool's own refusal; the first one is kept
    const QString& error() const { return error_; }

    // "--name" or "-n" for an option, as messages show it.
    static QString dashes(const QCommandLineOption& option);

private:
    bool flag(const QCommandLineOption& option);
    // One signal option's value read into a signal; false (refused) when it is not valid.
    std::optional<SignalRequest> readSignal(const QCommandLineOption& option, const QString& value);
    void readSelcall(const QString& text, SignalRequest& signal);
    bool readPair(const QString& name, const QString& text, SignalRequest& signal);
    void readSubTone(ToneRequest& request);

    QString tool_, synopsis_, description_;
    QCommandLineParser parser_;
    QList<QCommandLineOption> options_; // every option, the tool's own last
    QString error_;
};
