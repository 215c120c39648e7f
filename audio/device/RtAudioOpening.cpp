/*
 * Takes an output from its name to a running stream, turning exceptions into return values on the
 * way. openRtAudio lists the outputs, chooses one, tries it through ALSA where it has a PCM name,
 * and leaves the open itself and the check of the rate to openOn. The stream comes back open but
 * not running; startRtAudio sets it going, and closeRtAudio is the way out for a wrong rate or a
 * failed start as well as for a normal end.
 */
#include "audio/device/RtAudioOpening.h"

#include "audio/AudioTypes.h"
#include "audio/device/AlsaPcms.h"
#include "audio/device/StreamOutputs.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <exception>

namespace {

// Leaves `rtaudio` null, which is what marks the result as a failure.
RtAudioOpening failure(StreamError error, std::string detail = {}) {
    RtAudioOpening opening;
    opening.error = error;
    opening.detail = std::move(detail);
    return opening;
}

// RtAudio gives no codes, only its words.
bool formatRefused(const std::string& text) {
    return text.find("sample rate") != std::string::npos || text.find("format") != std::string::npos ||
           text.find("channel") != std::string::npos;
}

RtAudioOpening openOn(const StreamOutput& output, unsigned bufferFrames, const RtAudioCallbacks& callbacks) {
    auto rtaudio = std::make_unique<RtAudio>(output.api);
    rtaudio->showWarnings(false);
    RtAudio::StreamParameters parameters;
    parameters.deviceId = output.deviceId;
    parameters.nChannels = kChannels;
    RtAudio::StreamOptions options;
    options.streamName = "Pelmora";
    // RtAudio may change this to the block size it settles on. The value is not passed back, so
    // the audio callback has to go by the frame count it is given.
    unsigned frames = bufferFrames;
    try {
        rtaudio->openStream(&parameters, nullptr, RTAUDIO_SINT16, kSampleRate, &frames, callbacks.audio,
                            callbacks.user, &options, callbacks.error);
    } catch (const RtAudioError& error) {
        return failure(formatRefused(error.getMessage()) ? StreamError::BadFormat : StreamError::Failed,
                       error.getMessage());
    }
    // ALSA settles for the nearest rate the card has: the tones would all be off.
    if (rtaudio->getStreamSampleRate() != static_cast<unsigned>(kSampleRate)) {
        // Read before closing, because a closed stream has no rate to report. A card that runs at
        // 48000 Hz ends here, with that number in the detail.
        const unsigned rate = rtaudio->getStreamSampleRate();
        closeRtAudio(*rtaudio);
        return failure(StreamError::BadFormat, "the output plays at " + std::to_string(rate) + " Hz only");
    }
    // `error` keeps its default, Failed, on success too: callers must test `rtaudio`, not `error`.
    RtAudioOpening opening;
    opening.rtaudio = std::move(rtaudio);
    return opening;
}

} // namespace

RtAudioOpening openRtAudio(const std::string& outputName, unsigned bufferFrames,
                           const RtAudioCallbacks& callbacks) {
    try {
        bool anySystem = false;
        const std::vector<StreamOutput> outputs = streamOutputs(&anySystem);
        if (outputs.empty()) return failure(anySystem ? StreamError::NoOutput : StreamError::NoServer);
        const StreamOutput* output = chooseOutput(outputs, outputName);
        if (output == nullptr) return failure(StreamError::NoSuchOutput, outputName);
        // Asked without waiting first: RtAudio's own open would wait for as long as another program plays.
        if (!output->alsaPcm.empty()) {
            const int result = tryAlsaPlayback(output->alsaPcm);
            // ALSA's results are negative errno values, so the busy case has to be picked out
            // before the general test below.
            if (result == -EBUSY) return failure(StreamError::Busy, snd_strerror(result));
            if (result < 0) return failure(StreamError::Failed, snd_strerror(result));
        }
        return openOn(*output, bufferFrames, callbacks);
    } catch (const std::exception& error) {
        return failure(StreamError::Failed, error.what());
    }
}

bool startRtAudio(RtAudio& rtaudio) {
    try {
        rtaudio.startStream();
    } catch (const std::exception&) {
        // Told below.
    }
    // The stream's own state decides, so a start that threw and one that failed quietly are
    // handled alike. After a false the caller still owns the RtAudio object, with its stream
    // closed.
    if (rtaudio.isStreamRunning()) return true;
    closeRtAudio(rtaudio);
    return false;
}

void closeRtAudio(RtAudio& rtaudio) {
    try {
        // Each step asks for the state first, so a stream that never started is only closed, and
        // one already closed is left alone.
        if (rtaudio.isStreamRunning()) rtaudio.abortStream();
        if (rtaudio.isStreamOpen()) rtaudio.closeStream();
    } catch (const std::exception&) {
        // Closed as far as RtAudio could.
    }
}
