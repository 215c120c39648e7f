#pragma once
// What a session test needs: a scripted sound stream over a real sound engine, a manual timer service,
// message boxes that are recorded and answered without blocking, and the tone session on them.
#include "audio/device/FakeSoundStream.h"
#include "audio/engine/SoundEngine.h"
#include "session/ToneSession.h"
#include "session/UserMessages.h"
#include "timer/FakeTimerService.h"

#include <QStringList>

class RecordingMessages : public UserMessages {
  public:
    void warning(const QString& text) override { shown << "warning: " + text; }
    void error(const QString& text) override { shown << "error: " + text; }
    void plain(const QString& text) override { shown << "plain: " + text; }
    bool confirm(const QString& text) override {
        shown << "confirm: " + text;
        return answerYes;
    }
    QStringList shown;
    bool answerYes = true;
};

// The scripted stream (on the test's clock), the manual timer service, recorded messages and the tone
// session on them, with the keying line given, if any. The stream answers the session's first open
// through the event loop.
struct SessionFakes {
    explicit SessionFakes(KeyingLine* keying = nullptr)
        : stream(engine, [this] { return timers.nowNs(); }), session{SessionServices{stream, timers, messages, keying}} {}
    FakeTimerService timers;
    SoundEngine engine;
    FakeSoundStream stream;
    RecordingMessages messages;
    ToneSession session;
};
