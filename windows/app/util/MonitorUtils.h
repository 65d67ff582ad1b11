// Monitor geometry. Right and bottom are always x + width and y + height.
#pragma once

#include <windows.h>

#include <vector>

struct MonitorRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The display seam: while a list is set, it is the monitors (rectangles by display index,
// count = its size) and the system is not asked. Tests set one; Wine shows one monitor.
void SetDisplayMonitors(const std::vector<MonitorRect>& monitors);
void ResetDisplayMonitors();

// SM_CMONITORS, or the size of the injected list.
int GetMonitorCount();
// Leaves rect untouched when display n does not exist.
void GetMonitorRect(int n, MonitorRect* rect);
int GetMonitorHeight(int n);
// First display 0..count-1 whose rectangle holds the point (edges included), else 0.
int GetMonitorIndexAt(int x, int y);
int GetCursorMonitorIndex();
void GetVirtualScreenRect(int* left, int* top, int* right, int* bottom);
void GetVirtualScreenSize(int* width, int* height);
// The last display (count - 1, or 0 with fewer than 2): its index, rectangle and size.
int GetExtendedMonitorRect(MonitorRect* rect, int* width, int* height);
bool IsBeyondFirstMonitor(int x, int y);
void CenterWindowOnFirstMonitor(HWND window);
// Display 0 (one monitor) or the last display wider than 2700 pixels.
bool IsWideDesktop();
RECT RectFromPosSize(int x, int y, int width, int height);
// "x,y,w,h" -> {x, y, x + w, y + h}.
RECT ParseRectString(const char* text);
