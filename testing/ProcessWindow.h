// Finding a window of another process by its class, for tests and benchmarks that start a program.
#pragma once

#include <windows.h>

#include <cwchar>

// The process's first top-level window of that class (only a visible one when asked); null when none.
inline HWND FindProcessWindow(DWORD processId, const wchar_t* className, bool visibleOnly = false)
{
    struct Search {
        DWORD processId;
        const wchar_t* className;
        bool visibleOnly;
        HWND found;
    } search{processId, className, visibleOnly, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner != s->processId || std::wcscmp(name, s->className) != 0) return TRUE;
            if (s->visibleOnly && !IsWindowVisible(window)) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
