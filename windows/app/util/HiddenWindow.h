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

// Loads the title and class name, registers the class and makes the window (once per program, on the
// thread that runs its message loop); null when the window cannot be made. Destroying the window
// ends that loop.
HWND CreateHiddenMainWindow(HINSTANCE instance, const HiddenWindowIds& ids);
