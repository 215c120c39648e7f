#pragma once
// Opens and closes the RtAudio stream: 44100 Hz, 16-bit, stereo, on the output chosen by name (empty: the
// default one). These calls may take a while, and block outright on some failures, so the stream makes
// them on a thread of its own, never on the window's.
#include "audio/device/SoundStream.h"

#include <rtaudio/RtAudio.h>

#include <memory>
#include <string>

struct RtAudioOpening {
    std::unique_ptr<RtAudio> rtaudio; // open, not started yet; null when it could not be opened
    StreamError error = StreamError::Failed;
    std::string detail; // RtAudio's or ALSA's words for the failure
};

struct RtAudioCallbacks {
    RtAudioCallback audio = nullptr;
    RtAudioErrorCallback error = nullptr;
    void* user = nullptr; // handed to `audio`
};

RtAudioOpening openRtAudio(const std::string& outputName, unsigned bufferFrames,
                           const RtAudioCallbacks& callbacks);

// Starts an opened stream; false when it does not run (it is closed then).
bool startRtAudio(RtAudio& rtaudio);

// Drops what the sound card still holds and closes the stream (joining its thread); errors are of no use now.
void closeRtAudio(RtAudio& rtaudio);
