#pragma once
// The command line of pelmora-send: the shared tone options, the output device, and the transmitter
// keying options, read into a SendJob or a one-line refusal.
#include "ptt/PttMethod.h"
#include "session/TransmitterKey.h"
#include "tools/ToneCommandLine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

// How the transmitter is keyed around the tones (push-to-talk), with the window's defaults.
struct KeyingOptions {
    PttMethod method;                                           // --ptt; none: not keyed
    std::int32_t leadInMs = TransmitterKey::kDefaultLeadInMs;  // keyed this long before the first tone
    std::int32_t tailMs = TransmitterKey::kDefaultTailMs;      // kept keyed this long after the last tone
    std::int32_t timeoutS = TransmitterKey::kDefaultTimeoutS;  // longest time keyed; 0 no limit
};

struct SendJob {
    ToneRequest tone;
    std::string deviceName; // the output's name as the sound system gives it; empty: the default output
    KeyingOptions keying;
};

struct SendCommand {
    QString print;             // --help, --version: the text to print, and nothing else to do
    bool listDevices = false;  // --list-devices: list the outputs, and nothing else to do
    QString error;             // non-empty: the problem with the command line, in one line
    std::optional<SendJob> job; // set when the command line is valid and asks for tones
};

// `arguments` includes the program name first, as QCoreApplication::arguments() gives it.
SendCommand parseSendCommand(const QStringList& arguments);
