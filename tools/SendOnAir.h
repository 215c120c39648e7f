#pragma once
// pelmora-send's use of the session: the tones asked for played as the window plays them, and the wait
// until they have been heard.
#include "tools/ToneCommandLine.h"

#include <functional>

class ToneSession;

// Gives the session the request's length, spacing, level, channels, correction, soft edges and sub-tone and
// plays every signal of it, in order, as one transmission (one playback, one key-up).
void startOnAir(ToneSession& session, const ToneRequest& request);

// Serves events until the session has played everything it was handed and its last sample has left the
// sound card, or `stop` says so. Without this the end of the last tone would be cut off when the program
// ends.
void waitUntilHeard(ToneSession& session, const std::function<bool()>& stop);

// Serves events until the transmitter's key is off (its tail over, the port having taken the release),
// or `stop` says so. Returns at once when nothing keys.
void waitForRelease(ToneSession& session, const std::function<bool()>& stop);
