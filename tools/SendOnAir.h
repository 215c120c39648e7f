#pragma once
// pelmora-send's use of the session: the tones asked for played as the window plays them, and the wait
// until they have been heard.
#include "tools/ToneCommandLine.h"

#include <chrono>
#include <functional>

class RtAudioOutput;
class ToneSession;

// Gives the session the request's length, spacing, level, channels and correction, plays it and serves
// events until the session is off the air again: a DTMF row as a sequence of the keys played (the
// session's length and spacing rules), any other tone as one tone of the session's tone length.
void playOnAir(ToneSession& session, const ToneRequest& request);

// Serves events until the device has handed all its sound to the sound system (or `limit` has passed
// or `stop` says so), then lets the sound system play it out. Without this the end of the last tone
// would be cut off when the program ends. False when the wait was stopped: nothing was played out.
bool playOut(RtAudioOutput& device, std::chrono::milliseconds limit, const std::function<bool()>& stop);

// Serves events until the transmitter's key is off (its tail over, the port having taken the release),
// or `stop` says so. Returns at once when nothing keys.
void waitForRelease(ToneSession& session, const std::function<bool()>& stop);
