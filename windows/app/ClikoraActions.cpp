/*
 * Forwards calls to free functions, whose leading :: keeps a method from calling itself, or posts
 * to the main window.
 */
#include "windows/app/ClikoraActions.h"

#include "windows/app/CBlankScreenUI.h"
#include "windows/app/CustomKeyActions.h"
#include "windows/app/KeyboardHook.h"
#include "windows/app/MainWindowMessages.h"
#include "windows/app/PresentationControl.h"

int ClikoraActions::OnPressPageDownKey(int variant) { return ::OnPressPageDownKey(variant); }

void ClikoraActions::SetKeyDirection(int direction) { ::SetKeyDirection(direction); }

void ClikoraActions::SetHookPressFunAndUp(bool flag) { ::SetHookPressFunAndUp(flag); }

void ClikoraActions::HideBlankScreen() { ::HideBlankScreen(); }

void ClikoraActions::CollapseFloatingLayer()
{
    // Posted, so the caller does not wait; without a main window the request is dropped.
    if (HWND main = GetMainWindowHandle()) PostMessageW(main, WM_ON_PLACE_FLOATING_LAYER, 0, 0);
}
