// The device link library's start and stop: the one place that knows every thread of the link.
#pragma once

#include "windows/device/KMBLinkState.h"

// Always 0.
int InitKMBControler();
// Stops the library's threads (bounded wait), then frees queues and pool. Runs once per start.
void ExitKMBControler();
// Library threads started by InitKMBControler that have not ended yet (the device command thread
// not included).
int KMBLibraryThreadCount();
