/*
 * Picks PulseAudio when its server is reachable and RtAudio otherwise, both for playing and for
 * listing. openSoundSystem builds the stream first, since the card list is made from it, then
 * names the output and leaves open() to the caller. listSoundOutputs creates no stream and only
 * converts what the chosen system reports.
 */
#include "audio/device/SoundSystem.h"

#include "audio/device/AlsaSoundCards.h"
#include "audio/device/PulseOutputList.h"
#include "audio/device/PulseServerCheck.h"
#include "audio/device/PulseSoundCards.h"
#include "audio/device/PulseStream.h"
#include "audio/device/RtAudioStream.h"
#include "audio/device/StreamOutputs.h"

#include <algorithm>

SoundSystem openSoundSystem(SoundEngine& engine, const std::string& outputName, int latencyMs) {
    SoundSystem system;
    if (pulseServerReachable()) {
        PulseStreamConfig config;
        config.latencyMs = latencyMs;
        // Lifts the upper limit when the request exceeds it, so the limit is never below the
        // latency asked for.
        config.mostLatencyMs = std::max(config.mostLatencyMs, latencyMs);
        // Only a window needs a press heard at once; a script's transmission starts a buffer after its key.
        config.dropQueuedSilence = latencyMs <= kInteractiveLatencyMs;
        auto stream = std::make_unique<PulseStream>(engine, config);
        system.cards = std::make_unique<PulseSoundCards>(*stream);
        // The move hands over ownership but leaves the object where it is, so the reference given
        // to the cards above stays valid.
        system.stream = std::move(stream);
    } else {
        system.stream = std::make_unique<RtAudioStream>(engine);
        system.cards = std::make_unique<AlsaSoundCards>(*system.stream);
    }
    system.stream->setOutputName(outputName);
    return system;
}

std::optional<std::vector<SoundCard>> listSoundOutputs(int timeoutMs) {
    std::vector<SoundCard> cards;
    if (pulseServerReachable()) {
        const std::optional<std::vector<PulseSink>> sinks = listPulseOutputs(timeoutMs);
        // No answer is kept apart from an empty list, which means no outputs.
        if (!sinks) return std::nullopt;
        for (const PulseSink& sink : *sinks)
            cards.push_back({QString::fromStdString(sink.shownName), sink.isDefault});
        return cards;
    }
    for (const StreamOutput& output : streamOutputs())
        cards.push_back({QString::fromStdString(output.name), output.isDefault});
    return cards;
}
