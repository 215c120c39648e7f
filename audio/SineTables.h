#pragma once
#include "audio/AudioTypes.h"

// Fills all 32768 entries of `table` with one sine period scaled to amplitude × 32767.
// 80-bit arithmetic, nearest-even conversion; 8191 sine evaluations by quarter-wave symmetry.
void buildSineTable(SineTablePtr table, long double amplitude);
