/*
 * Empty bodies for startup, key and page calls: none has an effect, and the two int functions
 * return 0.
 */
#include "windows/app/StartupStubs.h"

void SetHookDll() {}
void CloseCutomFunion() {}
int OnPressPageDownKey(int) { return 0; }
void SetKeyDirection(int) {}
void SetHookPressFunAndUp(bool) {}

void StartUpdateReminder() {}

void CreatePages(DuiLib::CPaintManagerUI*) {}
void ReleasePages() {}
void ForwardToPage(int, DuiLib::TNotifyUI&) {}
int GetFunctionSetSubPage() { return 0; }
void ReloadTimerAndHelpPages() {}
