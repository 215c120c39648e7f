#pragma once
// What a window test needs besides the window: a scripted sound device, a manual timer service and
// message boxes that are recorded and answered without blocking.
#include "app/MainForm.h"
#include "app/UserMessages.h"
#include "audio/device/FakeWaveOut.h"
#include "timer/FakeTimerService.h"

#include <QStringList>

class RecordingMessages : public UserMessages {
  public:
    void Warning(const QString& text) override { shown << "warning: " + text; }
    void Error(const QString& text) override { shown << "error: " + text; }
    void Plain(const QString& text) override { shown << "plain: " + text; }
    bool Confirm(const QString& text) override {
        shown << "confirm: " + text;
        return answer_yes;
    }
    QStringList shown;
    bool answer_yes = true;
};

struct FakeServices {
    FakeWaveOut device;
    FakeTimerService timers;
    RecordingMessages messages;
    FormServices services() { return FormServices{device, timers, messages}; }
};
