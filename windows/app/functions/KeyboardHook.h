// The keyboard hook: "Hook.dll" from the program folder, hooked once at start and released at exit, and
// the capture of the custom key combination that the advanced page asks for while its capture field
// has the focus.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace DuiLib {
class CControlUI;
}

// On the main window's thread: loads the library and hooks the keyboard with KeyboardProc, which then
// runs on this thread. Without the library nothing is hooked and no combination can be captured.
void SetHookDll();
// Tells the library whether Fun+Up is held; only for the presenter. Any thread.
void SetHookPressFunAndUp(bool flag);
// Releases the hook (the library stays loaded). At exit.
void CloseCutomFunion();

// The library's callback for every key-down and system-key-down: hides the blank screen and captures a
// combination while one is asked for. Always 1: the library passes every key on regardless.
int KeyboardProc(int code, WPARAM message, LPARAM record);
// Captures the key with the modifiers held now, when the main window is shown, capture is on and the
// variant shown on the advanced page has the key-combination action.
void CustomKeyBoard(WPARAM message, int vk);

// The advanced page's capture field, which shows the captured combination; null when the page lets it
// go. Registered and used on the main window's thread.
void SetCustomKeyCaptureLabel(DuiLib::CControlUI* label);

// One captured combination: what the field shows, and the pair stored (virtual keys, -1 for none).
struct KeyCombination {
    std::wstring text;
    int modifier = -1;
    int key = -1;
};

// The combination for a key-down of vk while isDown tells which modifiers are held. With several held
// the modifier kept is, by priority, Alt, Shift, Ctrl, Windows; it is the one shown and the one stored.
// Only F1-F24, letters, digits and keypad digits combine with a modifier; any other key with a
// modifier held keeps the modifier alone, and without one any key is kept alone.
KeyCombination CaptureKeyCombination(int vk, const std::function<bool(int vk)>& isDown);
