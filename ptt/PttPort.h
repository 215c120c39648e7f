#pragma once
// A transmitter's push-to-talk line, driven synchronously. Calls may block (a serial port, a network rig
// that answers in tens of milliseconds): keep them off the UI and audio threads (KeyingThread does).
#include <QString>

class PttPort {
public:
    virtual ~PttPort() = default;
    // Opens the port and forces it to "not keyed" at once (a serial driver raises RTS and DTR on open).
    virtual bool open() = 0;
    virtual bool key() = 0;
    virtual bool unkey() = 0;
    // Asks the port whether it is keyed; false with errorText() set when it does not answer.
    virtual bool readState(bool& keyed) = 0;
    // Unkeys (when open) and closes.
    virtual void close() = 0;
    // What went wrong last, in the system's or Hamlib's words.
    virtual QString errorText() const = 0;
};
