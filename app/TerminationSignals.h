#pragma once
// SIGTERM, SIGINT and SIGHUP (the system asking the program to end, Ctrl+C in the terminal it was
// started from, that terminal closing) close the window the way its close button does, so the tone
// stops and the settings are saved. The handler only writes a byte to a pipe; the window is closed
// from the event loop.
class QWidget;

// Call once, after the application object exists. The window must outlive the event loop.
void closeOnTerminationSignals(QWidget* window);
