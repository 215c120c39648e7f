#pragma once
// Whether a PulseAudio server (or PipeWire's PulseAudio service) is there to play to, found in a moment
// and without waiting for it to answer: the program then plays through PulseStream, otherwise through the
// sound card directly.

// True when a server's local socket accepts a connection, or the address names a server on the network
// (which only a real connection can try). The address is PULSE_SERVER's, else the per-user socket under
// XDG_RUNTIME_DIR (or /run/user/<uid>), else the system-wide one.
bool pulseServerReachable();
