#include "windows/app/StartupStubs.h"

bool RunUpdatePrompt(HWND) { return false; }

void CreateFloatingLayer(HWND) {}
bool HasFloatingLayer() { return false; }
void CollapseFloatingLayer(HWND) {}
void ShapeFloatingLayer(HWND, int) {}
void CloseFloatingLayer() {}

void CreateZoomWindow() {}
void CloseZoomWindow() {}

void CreatePages(DuiLib::CPaintManagerUI*) {}
void ReleasePages() {}
void ForwardToPage(int, DuiLib::TNotifyUI&) {}
int GetFunctionSetSubPage() { return 0; }
void ReloadTimerAndHelpPages() {}
