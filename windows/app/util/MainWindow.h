// The main window as the rooms below the program see it: only a handle to post to. The program sets it
// once the window exists.
#pragma once

#include <windows.h>

// Null until start-up has made the main window.
HWND GetMainWindowHandle();
void SetMainWindowHandle(HWND window);
