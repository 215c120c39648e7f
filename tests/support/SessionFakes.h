#pragma once
// What a session test needs: a scripted sound device, a manual timer service, message boxes that are
// recorded and answered without blocking, and the tone session on them.
#include "audio/device/FakeAudioOutput.h"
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

// The scripted sound device, the manual timer service, recorded messages and the tone session on them,
// with the keying line given, if any.
struct SessionFakes {
    explicit SessionFakes(KeyingLine* keying = nullptr) : session{SessionServices{device, timers, messages, keying}} {}
    FakeAudioOutput device;
    FakeTimerService timers;
    RecordingMessages messages;
    ToneSession session;
};
