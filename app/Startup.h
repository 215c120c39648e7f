#pragma once
// Before the window exists: the program's directory becomes the current one (the help documents are
// opened from there), and whether its settings file exists is noted. Returns that.
bool runStartupStep();
