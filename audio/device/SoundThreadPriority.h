#pragma once
// The sound thread runs ahead of everything else the desktop does, where the system lets it: a block
// rendered late is a gap on the air.

// Gives the calling thread real-time (FIFO) scheduling when the user's limits allow it; otherwise it
// keeps its ordinary priority, silently. Children started later by any thread do not inherit it.
void raiseSoundThreadPriority();
