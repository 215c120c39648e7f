#pragma once
// A window driven by hand on the scripted stream and fake timers (see SessionDriving.h).
#include "tests/support/SessionDriving.h"
#include "tests/support/WindowFixture.h"
#include "app/MainWindow.h"

#include <memory>

// A window as the user first sees it (CTCSS buttons shown), with its fakes. The level check that
// creation arms has run already, so only a test's own level changes arm it again.
struct WindowUnderTest {
    std::unique_ptr<FakeServices> fakes = std::make_unique<FakeServices>();
    std::unique_ptr<MainWindow> form;

    WindowUnderTest() : form(std::make_unique<MainWindow>(fakes->services())) {
        form->hidePresets();
        settle();
        form->session().applyLevels();
    }
    ~WindowUnderTest() {
        form.reset(); // before the fakes, which it uses
    }
};

