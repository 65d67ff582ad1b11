// Starting and ending the slide show of the presentation program in front, bringing the settings
// window to the front or out of the way, giving the focus back to the foreground window, and going to
// the desktop.
#pragma once

#include <windows.h>

#include <cstdint>

// When a timed key action last ran (shared by the custom key actions).
uint64_t GetLastActionTime();
void SetLastActionTime(uint64_t ms);

// Starts the slide show with Shift+F5 twice, or ends a full-screen one with Escape twice; once per key
// press.
int OnPPT();
// Title test on one window; remembers it and its full-screen state when it matches.
bool IsPPTWindow(HWND window);
BOOL CALLBACK EnumPPTWindowsProc(HWND window, LPARAM param);
// True when a presentation window covers one monitor exactly.
bool FindPPTWindow();
// The presentation window found by the last test.
HWND GetPPTWindow();

// Shows the main window in front (at most once a second); returns the tick count.
uint64_t DisplayOnTop();
// False while a modal dialog is open; otherwise hides a shown main window and the demonstration layer.
bool HideMainWindow();
uint8_t GetDisplayOnTopFlag();
void SetDisplayOnTopFlag(uint8_t flag);
// Gives the input focus back to the foreground window.
void ActivateForegroundWindow();
// Minimises a full-height window in front and shows the desktop (Windows+M).
void GotoDesktop();
