/*
 * Each override passes straight to a global function of the same name, except the layer collapse,
 * which is posted as a message.
 */
#include "windows/app/program/ClikoraActions.h"

#include "windows/app/functions/CBlankScreenUI.h"
#include "windows/app/functions/CustomKeyActions.h"
#include "windows/app/functions/KeyboardHook.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"

// Without the leading :: the method would call itself without end.
int ClikoraActions::OnPressPageDownKey(int variant) { return ::OnPressPageDownKey(variant); }

void ClikoraActions::SetKeyDirection(int direction) { ::SetKeyDirection(direction); }

void ClikoraActions::SetHookPressFunAndUp(bool flag) { ::SetHookPressFunAndUp(flag); }

void ClikoraActions::HideBlankScreen() { ::HideBlankScreen(); }

void ClikoraActions::CollapseFloatingLayer()
{
    // Returns without waiting for the layer; with no main window the request is dropped.
    if (HWND main = GetMainWindowHandle()) PostMessageW(main, WM_ON_PLACE_FLOATING_LAYER, 0, 0);
}
