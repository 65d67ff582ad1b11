#include "windows/app/util/MainWindow.h"

#include <atomic>

namespace {

std::atomic<HWND> g_mainWindow{nullptr};

}  // namespace

HWND GetMainWindowHandle() { return g_mainWindow.load(); }
void SetMainWindowHandle(HWND window) { g_mainWindow.store(window); }
