#pragma once
// What a window test needs besides the window: the session's fakes with a keying line (no method set, so
// tones start at once until a test sets one), sound cards to choose from and the services a window takes.
#include "app/MainWindow.h"
#include "audio/device/FakeSoundCards.h"
#include "tests/support/FakeKeyingLine.h"
#include "tests/support/SessionFakes.h"

// Built before the session that uses it.
struct WindowKeyingLine {
    FakeKeyingLine keyingLine{PttMethod{}};
};

struct FakeServices : WindowKeyingLine, SessionFakes {
    FakeServices() : SessionFakes(&keyingLine) {}
    FakeSoundCards soundCards;
    WindowServices services() { return WindowServices{session, messages, soundCards}; }
};
