// The program entry of Clikora (shared by the build over the simulated receiver).
#pragma once

#include <windows.h>

#include "windows/app/util/HiddenWindow.h"

// True when the command line is exactly "hideWindows".
bool IsStartHiddenCommandLine(const wchar_t* commandLine);
// Set by the entry from the command line.
bool IsStartHidden();

// Exit codes of a start that cannot go on, each told to the user and to the day's log first: the
// program folder has no path the file calls take, the resources did not unpack (or hold no main
// window), config.ini cannot be written.
constexpr int kExitNoProgramFolder = 2;
constexpr int kExitResourcesFailed = 3;
constexpr int kExitSettingsUnwritable = 4;

// The whole run: hidden window (with the entry's resources), single instance, resources, settings
// file, main window and its loop. Returns 0, or one of the codes above.
int ClikoraWinMain(HINSTANCE instance, const wchar_t* commandLine, const HiddenWindowIds& ids);
