// Call sites of what start-up, the key actions and shutdown start or stop but what is built elsewhere:
// the settings pages. Each does nothing until its piece lands; the piece then takes the name over and
// the stub here goes.
#pragma once

#include "windows/ui/UIlib.h"

// Settings pages, five of them in the main window's page containers (index 0-4).
void CreatePages(DuiLib::CPaintManagerUI* pm);
void ReleasePages();
void ForwardToPage(int page, DuiLib::TNotifyUI& msg);
// The function-settings page's sub-page: 0 spotlight, 2 magnifier.
int GetFunctionSetSubPage();
void ReloadTimerAndHelpPages();
