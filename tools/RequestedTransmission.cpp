/*
 * Turns a ToneRequest into playback steps in two halves: each requested signal is resolved to a
 * frequency, codeword, text or call, and the figures all signals share are gathered beside them.
 * The last function joins both at one sample rate. Lookups are dereferenced without a test, so the
 * request must be one whose values ToneCommandLine has already accepted.
 */
#include "tools/RequestedTransmission.h"

#include "tones/DcsCodes.h"
#include "tones/ToneCatalogue.h"

std::vector<TransmissionSignal> transmissionSignalsOf(const ToneRequest& request) {
    std::vector<TransmissionSignal> parts;
    for (const SignalRequest& asked : request.parts) {
        TransmissionSignal signal;
        switch (asked.kind) {
        case SignalRequest::Kind::FreeTone:
            signal.frequency = resolveSelection(0, 0, asked.freeToneText)->frequency;
            break;
        case SignalRequest::Kind::Burst:
            signal.frequency = resolveSelection(0, kToneBurst, {})->frequency;
            break;
        case SignalRequest::Kind::Ctcss:
            signal.frequency = resolveSelection(0, asked.ctcssNumber, {})->frequency;
            // Free tone, burst and CTCSS all leave the kind at its default, so this flag is what
            // tells a CTCSS tone from a free tone of the same frequency.
            signal.ctcss = true;
            break;
        case SignalRequest::Kind::Dcs:
            signal.kind = TransmissionSignal::Kind::Dcs;
            signal.dcsCodeword = *dcsCodeword(asked.dcsCode, asked.dcsInverted);
            break;
        case SignalRequest::Kind::Dtmf:
            signal.kind = TransmissionSignal::Kind::Dtmf;
            signal.text = asked.dtmfKeys;
            break;
        case SignalRequest::Kind::Selcall:
            signal.kind = TransmissionSignal::Kind::Call;
            // The preamble belongs to the request, so every call of a transmission gets the same
            // one.
            signal.call = selcallTones(*asked.selcallStandard, asked.selcallDigits, request.preambleMs);
            break;
        case SignalRequest::Kind::Cw:
            signal.kind = TransmissionSignal::Kind::Cw;
            signal.text = asked.cwText;
            break;
        case SignalRequest::Kind::TwoTone:
        case SignalRequest::Kind::Paging:
            signal.kind = asked.kind == SignalRequest::Kind::TwoTone ? TransmissionSignal::Kind::TwoTone
                                                                     : TransmissionSignal::Kind::Paging;
            signal.frequency = asked.firstHz;
            signal.secondFrequency = asked.secondHz;
            break;
        }
        parts.push_back(signal);
    }
    return parts;
}

TransmissionTiming transmissionTimingOf(const ToneRequest& request, std::int32_t sampleRate) {
    TransmissionTiming timing;
    timing.sampleRate = sampleRate;
    timing.lengthMs = request.lengthMs;
    timing.spacingMs = request.spacingMs;
    timing.cwWpm = request.cwWpm;
    timing.cwPitchHz = request.cwPitchHz;
    return timing;
}

std::vector<PlaybackStep> transmissionStepsOf(const ToneRequest& request, std::int32_t sampleRate) {
    // Only the presence of a sub-tone goes into the steps; its code and level reach the playback
    // separately.
    return transmissionSteps(transmissionSignalsOf(request), transmissionTimingOf(request, sampleRate),
                             request.subTone.any(), request.turnOff);
}
