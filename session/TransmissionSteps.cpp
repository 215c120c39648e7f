/*
 * Turns signal descriptions into the ordered list of playback steps that make up one transmission,
 * counting time in frames at the given sample rate. transmissionSteps lays out the signals and
 * their spacings first, then marks the sub-tone and adds the turn-off. The helpers that edit a
 * finished list all work from the end of its last signal step, so trailing spacing stays last and
 * carries neither sub-tone nor identification. Nothing is kept between calls; the lists passed in
 * hold all the state.
 */
#include "session/TransmissionSteps.h"

#include "audio/SubTone.h"
#include "tones/DcsCodes.h"
#include "tones/MorseCode.h"
#include "tones/ToneCatalogue.h"

namespace {
// Widened to 64 bits before multiplying, so long tones cannot overflow. The division drops part
// frames: 5 ms at 44100 is 220, not 220.5.
std::int64_t framesOf(std::int32_t ms, std::int32_t rate) { return static_cast<std::int64_t>(ms) * rate / 1000; }

PlaybackStep gapOf(std::int64_t frames) {
    PlaybackStep gap;
    gap.silence = true;
    gap.frames = frames;
    return gap;
}

PlaybackStep toneOf(double frequency, std::int64_t frames) {
    PlaybackStep step;
    step.frequency = frequency;
    step.frames = frames;
    return step;
}

// The index after the last signal step (0 when there is none).
std::size_t signalEnd(const std::vector<PlaybackStep>& steps) {
    // Searching backwards skips trailing silence only: tone, gap, tone, gap gives 3, so the gap
    // between the tones still counts as inside the transmission.
    for (std::size_t i = steps.size(); i > 0; --i)
        if (!steps[i - 1].silence) return i;
    return 0;
}
} // namespace

std::vector<PlaybackStep> cwSteps(const QString& text, const TransmissionTiming& timing) {
    std::vector<PlaybackStep> steps;
    const int edge = static_cast<int>(framesOf(kCwEdgeMs, timing.sampleRate));
    long long dots = 0;
    for (const MorseElement& element : morseElements(text)) {
        // Each length is the difference of two running positions, so rounding never adds up over a
        // long text. Positions 0, 100 and 201 give steps of 100 and 101 frames.
        const std::int64_t from = morseFrame(dots, timing.cwWpm, timing.sampleRate);
        dots += element.dots;
        const std::int64_t frames = morseFrame(dots, timing.cwWpm, timing.sampleRate) - from;
        PlaybackStep step = element.keyed ? toneOf(timing.cwPitchHz, frames) : gapOf(frames);
        step.edgeFrames = element.keyed ? edge : -1;
        steps.push_back(step);
    }
    return steps;
}

std::vector<PlaybackStep> transmissionSteps(const std::vector<TransmissionSignal>& parts,
                                            const TransmissionTiming& timing, bool subTone, bool turnOff) {
    std::vector<PlaybackStep> steps;
    const std::int64_t length = framesOf(timing.lengthMs, timing.sampleRate);
    const auto spacing = [&] {
        if (timing.spacingMs > 0) steps.push_back(gapOf(framesOf(timing.spacingMs, timing.sampleRate)));
    };
    for (const TransmissionSignal& signal : parts) {
        switch (signal.kind) {
        case TransmissionSignal::Kind::Tone:
            steps.push_back(toneOf(signal.frequency, length));
            break;
        case TransmissionSignal::Kind::Dcs: {
            PlaybackStep step = toneOf(0.0, length);
            step.dcsCodeword = signal.dcsCodeword;
            steps.push_back(step);
            break;
        }
        case TransmissionSignal::Kind::TwoTone: {
            PlaybackStep step = toneOf(signal.frequency, length);
            step.secondFrequency = signal.secondFrequency;
            step.twoTone = true;
            steps.push_back(step);
            break;
        }
        case TransmissionSignal::Kind::Dtmf:
            for (qsizetype i = 0; i < signal.text.size(); ++i) {
                // Every character must name a DTMF key, because the lookup's result is
                // dereferenced unchecked.
                const int key = dtmfKeyIndexOf(signal.text[i].unicode());
                const ResolvedTone tone = *resolveSelection(key, 0, {});
                PlaybackStep step = toneOf(tone.frequency, length);
                step.secondFrequency = tone.secondFrequency;
                step.dtmfKey = key;
                steps.push_back(step);
                // Only between keys; the spacing after the last key comes from the shared call
                // below the switch.
                if (i + 1 < signal.text.size()) spacing();
            }
            break;
        case TransmissionSignal::Kind::Call:
        case TransmissionSignal::Kind::Paging: {
            // Paging becomes a call of two tones, so both kinds share one step with its own tone
            // lengths; lengthMs plays no part. The list must not be empty, as its first tone is
            // read below.
            const std::vector<SelcallTone> tones =
                signal.kind == TransmissionSignal::Kind::Call
                    ? signal.call
                    : std::vector<SelcallTone>{{signal.frequency, kPagingFirstMs, 'A'},
                                               {signal.secondFrequency, kPagingSecondMs, 'B'}};
            PlaybackStep step;
            step.call = SignalGenerator::callOf(tones, timing.sampleRate);
            step.frequency = step.call.front().frequency;
            step.frames = SignalGenerator::callLengthFrames(step.call);
            steps.push_back(step);
            break;
        }
        case TransmissionSignal::Kind::Cw: {
            const std::vector<PlaybackStep> cw = cwSteps(signal.text, timing);
            steps.insert(steps.end(), cw.begin(), cw.end());
            break;
        }
        }
        spacing();
    }
    if (subTone) markSubTone(steps);
    if (turnOff && !parts.empty()) {
        const TransmissionSignal& last = parts.back();
        const bool squelchTone = subTone || last.ctcss || last.kind == TransmissionSignal::Kind::Dcs;
        // A frequency of 0 tells appendTurnOff that the last signal is not a CTCSS tone.
        if (squelchTone) appendTurnOff(steps, subTone, last.ctcss ? last.frequency : 0.0, timing.sampleRate);
    }
    return steps;
}

void markSubTone(std::vector<PlaybackStep>& steps) {
    const std::size_t end = signalEnd(steps);
    for (std::size_t i = 0; i < end; ++i) steps[i].underSubTone = true;
}

// Adds at most one step, directly after the last signal and ahead of the spacing. A sub-tone takes
// precedence over a squelch tone that is itself the signal.
void appendTurnOff(std::vector<PlaybackStep>& steps, bool subTone, double ctcssHz, std::int32_t sampleRate) {
    const std::size_t end = signalEnd(steps);
    if (end == 0) return;
    const PlaybackStep& last = steps[end - 1];
    PlaybackStep turnOff;
    turnOff.frames = framesOf(kTurnOffMs, sampleRate);
    if (subTone) {
        turnOff.turnOff = true;
        // The last step must be the CTCSS tone itself; if an identification follows it, the
        // frequencies differ and nothing is added.
        turnOff.underSubTone = true;
    } else if (ctcssHz > 0.0 && last.frequency == ctcssHz && last.call.empty() && !last.dcsCodeword) {
        turnOff.frequency = ctcssHz;
        turnOff.reversePhase = true;
    } else if (last.dcsCodeword) {
        turnOff.frequency = kDcsTurnOffHz;
    } else {
        return;
    }
    // The insertion may move the steps, so last must not be read after it.
    steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(end), turnOff);
}

// Goes in after whatever signal is last, so it must run before markSubTone and appendTurnOff for
// the sub-tone to cover it and the turn-off to follow it. The leading word gap is flagged as
// identification too.
void appendIdentification(std::vector<PlaybackStep>& steps, std::vector<PlaybackStep> identification, int wpm,
                          std::int32_t sampleRate) {
    if (identification.empty()) return;
    identification.insert(identification.begin(), gapOf(morseFrame(kMorseWordGapDots, wpm, sampleRate)));
    for (PlaybackStep& step : identification) step.identification = true;
    steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(signalEnd(steps)), identification.begin(),
                 identification.end());
}

SubToneChoice subToneChoiceOf(const SubToneSetting& setting) {
    SubToneChoice choice;
    // A valid CTCSS number wins over a DCS code; with neither, the choice stays at its defaults.
    if (setting.ctcssNumber >= 1 && setting.ctcssNumber <= kCtcssCount) choice.ctcssHz = kCtcssFrequencies[setting.ctcssNumber];
    else if (setting.dcsCode != 0) choice.dcsCodeword = dcsCodeword(setting.dcsCode, setting.dcsInverted);
    return choice;
}
