// The device link library's start and stop: the one place that knows every thread of the link.
#pragma once

#include "windows/device/KMBLinkState.h"

// Always 0.
int InitKMBControler();
// Stops the library's threads (bounded wait), then frees queues and pool. Runs once per start.
// ExitKMBLink then ExitKMBLog.
void ExitKMBControler();
// The first half: every thread of the link; the log writer goes on taking lines, so a shutdown still
// logs its later steps.
void ExitKMBLink();
// The second half: the log writer, then the queues and the pool when nothing is left inside them.
// Does nothing unless ExitKMBLink ran since the start.
void ExitKMBLog();
// Library threads started by InitKMBControler that have not ended yet, those a stop had to let go
// included (the device command thread not included).
int KMBLibraryThreadCount();
