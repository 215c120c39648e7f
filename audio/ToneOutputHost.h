#pragma once
// What the output engine needs of the window: the selection, the recorder, the controls that follow
// the playback, message boxes and a wait that serves the event queue.
#include <QString>

#include <optional>

struct ResolvedTone;

class ToneOutputHost {
public:
    virtual ~ToneOutputHost() = default;
    // The frequencies of the current selection; empty when the free-tone text does not parse.
    virtual std::optional<ResolvedTone> resolveTone() = 0;
    virtual int selectedDtmfKey() const = 0;
    // Appends the key's character to the recorder (before the device is opened).
    virtual void recordKey(int keyIndex) = 0;
    // An open succeeded: the free-tone edit is locked while the tone plays.
    virtual void playbackOpening() = 0;
    // The device reported open and the first chunks are queued: Stop caption, LED on.
    virtual void playbackOpened() = 0;
    // The device reported its close: Start caption, LED off, controls enabled again.
    virtual void playbackClosed() = 0;
    virtual void showWarning(const QString& text) = 0;
    virtual void showPlainMessage(const QString& text) = 0;
    // Serves pending events, sleeping until at least one arrives (the stop wait).
    virtual void waitForEvents() = 0;
    // The window is closing: no playback may begin any more, also not from code that was waiting
    // for the device while the close ran.
    virtual bool closing() const { return false; }
};
