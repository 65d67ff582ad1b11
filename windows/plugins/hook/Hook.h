// Hook.dll: the keyboard-hook library. The program loads it at run time from its own folder and
// looks the exports up by name.
#pragma once

#include <windows.h>

// Called on the thread that called SetHook, once for every key-down (WM_KEYDOWN, 256) and
// system-key-down (WM_SYSKEYDOWN, 260): code is HC_ACTION, message the key message and record
// points to a KBDLLHOOKSTRUCT (first word: the virtual-key code), valid during the call only.
// The return value is ignored: every key goes on to its window.
using HookKeyCallback = int (*)(int code, WPARAM message, LPARAM record);
// Starts watching the keyboard for callback (replacing an earlier one); 1 on success, else 0.
// The calling thread must run a message loop for the callback to be called.
using SetHookProc = int (*)(HookKeyCallback callback);
// Whether the remote's function key is held down (set) or up again (clear), as the program's key
// handler sees it. Only stored: delivery to the callback is the same either way.
using SetIsPressFunAndUpProc = void (*)(bool pressed);
// Stops watching; nothing when not watching. Events not yet delivered are dropped.
using ReleaseHookProc = void (*)();
