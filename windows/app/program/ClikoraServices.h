// What start-up binds into the receiver link (function manager, key state machine, settings adapter,
// notifier, the program's actions) and the order shutdown takes it apart in: input and the link's
// threads stop first, and only then go the objects those threads call.
#pragma once

#include <functional>

#include "windows/app/functions/FunctionMgr.h"
#include "windows/device/KMBDisplayLayout.h"

using PresenterFunctionFactory = std::function<PresenterFunctions()>;

// What the device finder watches: the monitor count and the virtual-screen size as the utilities see
// them (GetMonitorCount, GetVirtualScreenSize), so the display seam reaches the finder too.
KMBDisplayLayout ClikoraDisplayLayout();

// Installs the display query above; before the settings model's first Load, whose service hook then creates
// the function manager (with the factory's functions) and the key state machine once and binds both into the
// service manager.
void InstallClikoraServices(PresenterFunctionFactory factory);
// Null before the first Load and after DeleteClikoraServices.
FunctionMgr* GetClikoraFunctionMgr();

// First step of shutdown: input reports are ignored from now on, and the link stops and joins its
// threads (bounded). False when one of them did not end. The log writer goes on.
bool StopClikoraInput();
// Last step of shutdown: the log writer writes what is queued and ends.
void StopClikoraLog();
// After StopClikoraInput: unbinds and deletes the function manager (its threads end first) with its
// functions, then the tool tip, the key state machine and the help state. While a link thread is still
// running (inputStopped false) the objects it calls are left alone. The calling thread's messages are
// dispatched while it waits, so a function may still reach its window. False when something was left.
bool DeleteClikoraServices(bool inputStopped);
