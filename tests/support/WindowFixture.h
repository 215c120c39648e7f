#pragma once
// What a window test needs besides the window: the session's fakes and the services a window takes.
#include "app/MainWindow.h"
#include "tests/support/SessionFakes.h"

struct FakeServices : SessionFakes {
    WindowServices services() { return WindowServices{session, messages}; }
};
