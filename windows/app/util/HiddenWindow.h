// The hidden top-level window each Windows program makes at start: it carries the message loop and
// answers its menu's About and Exit; it is never shown.
#pragma once

#include <windows.h>

// The program's own resource ids.
struct HiddenWindowIds {
    int titleString;
    int classString;
    int icon;
    int smallIcon;
    int menu;
    int aboutBox;
    int aboutCommand;
    int exitCommand;
};

// What the program does when it is told to end from outside: another program's WM_CLOSE (taskkill,
// an installer) or the end of the session. Runs on the window's thread; at the session's end the
// process may be ended as soon as it returns, so it ends the program before it returns.
using HiddenWindowEndHandler = void (*)();

// Loads the title and class name, registers the class and makes the window (once per program, on the
// thread that runs its message loop); null when the window cannot be made. Destroying the window
// ends that loop.
HWND CreateHiddenMainWindow(HINSTANCE instance, const HiddenWindowIds& ids);
// Without a handler (or with null) a close destroys the window, which ends its loop, and the end of the
// session does nothing. Set on the window's thread.
void SetHiddenWindowEndHandler(HiddenWindowEndHandler handler);
