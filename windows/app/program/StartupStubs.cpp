/*
 * Page calls do nothing here, and the sub-page is always 0.
 */
#include "windows/app/program/StartupStubs.h"

void CreatePages(DuiLib::CPaintManagerUI*) {}
void ReleasePages() {}
void ForwardToPage(int, DuiLib::TNotifyUI&) {}
int GetFunctionSetSubPage() { return 0; }
void ReloadTimerAndHelpPages() {}
