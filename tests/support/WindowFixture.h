#pragma once
// What a window test needs besides the window: the session's fakes, sound cards to choose from and the
// services a window takes.
#include "app/MainWindow.h"
#include "audio/device/FakeSoundCards.h"
#include "tests/support/SessionFakes.h"

struct FakeServices : SessionFakes {
    FakeSoundCards soundCards;
    WindowServices services() { return WindowServices{session, messages, soundCards}; }
};
