// The program entry of Clikora (shared by the build over the simulated receiver).
#pragma once

#include <windows.h>

#include "windows/app/util/HiddenWindow.h"

// True when the command line is exactly "hideWindows".
bool IsStartHiddenCommandLine(const wchar_t* commandLine);
// Set by the entry from the command line.
bool IsStartHidden();

// The whole run: hidden window (with the entry's resources), single instance, resources, main window
// and its loop. Returns 0.
int ClikoraWinMain(HINSTANCE instance, const wchar_t* commandLine, const HiddenWindowIds& ids);
