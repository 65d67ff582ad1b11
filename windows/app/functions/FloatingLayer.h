// The main page's hold on the demonstration layer: made with the main page as an owned window of the
// main window, shaped from the open settings sub-page, collapsed when it has nothing to show, closed at
// exit. Main window's thread.
#pragma once

#include <windows.h>

#include "windows/ui/UIlib.h"

class CFunctionSet_FloatingLayer_UI;

void CreateFloatingLayer(HWND owner);
bool HasFloatingLayer();
// Out of sight at the owner's top-left corner plus the layer offset, with no size.
void CollapseFloatingLayer(HWND owner);
// From the settings of the sub-page (0 spotlight, 2 magnifier), shown over the owner. For the
// spotlight the main window's centre label, when given, goes under the preview's centre.
void ShapeFloatingLayer(HWND owner, int subPage, DuiLib::CControlUI* mouseCenterLabel = nullptr);
void CloseFloatingLayer();
// The shown layer back on top of its owner on the display, after the owner was raised.
void RestackFloatingLayer();
// The layer, or null (main window's thread; for tests).
CFunctionSet_FloatingLayer_UI* GetFloatingLayer();
