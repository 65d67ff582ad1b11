// Running the test thread's window messages while waiting.
#pragma once

#include <windows.h>

#include <functional>

// Runs this thread's messages until pred holds (true) or timeoutMs has passed (false).
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 3000);
void PumpFor(DWORD ms);
// Runs the calls posted to the window (the kit's invoke message) that are queued now, and nothing
// else; how many ran.
int RunPostedCalls(HWND hWnd);
