#pragma once
// SIGTERM, SIGINT and SIGHUP (the system asking the program to end, Ctrl+C in the terminal it was
// started from, that terminal closing) handed to the event loop: the window closes as its close button
// does, pelmora-send stops its tone. The signal handler only writes a byte to a pipe; `handler` runs
// from the event loop, on the thread that made the call.
#include <functional>

class QObject;

// Call once, after the application object exists; later calls are ignored. `handler` runs while
// `context` exists; `context` must outlive the event loop.
void callOnTerminationSignals(QObject* context, std::function<void()> handler);
