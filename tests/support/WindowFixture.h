#pragma once
// What a window test needs besides the window: a scripted sound device, a manual timer service,
// message boxes that are recorded and answered without blocking, and the tone session on them.
#include "app/MainWindow.h"
#include "session/UserMessages.h"
#include "audio/device/FakeAudioOutput.h"
#include "session/ToneSession.h"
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

struct FakeServices {
    FakeAudioOutput device;
    FakeTimerService timers;
    RecordingMessages messages;
    ToneSession session{SessionServices{device, timers, messages}};
    WindowServices services() { return WindowServices{session, messages}; }
};
