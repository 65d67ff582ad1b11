// Hook.dll: a low-level keyboard hook on a thread of its own, handing key-downs to the thread that
// asked for them. Keys are only passed on, never stored beyond delivery nor written anywhere.
#include "windows/plugins/hook/Hook.h"

#include <atomic>
#include <deque>
#include <mutex>

#define HOOK_API extern "C" __declspec(dllexport)

namespace {

constexpr UINT kKeyMessage = WM_APP + 1;
constexpr DWORD kJoinBoundMs = 5000;
constexpr wchar_t kWindowClass[] = L"ClikoraHookSink";

HINSTANCE g_module = nullptr;

// Serialises SetHook and ReleaseHook; never held while the hook or the callback runs.
std::mutex g_apiLock;
HANDLE g_thread = nullptr;
DWORD g_threadId = 0;

// What the hook procedure and the sink window share.
std::mutex g_dataLock;
HWND g_sink = nullptr;
HookKeyCallback g_callback = nullptr;
std::deque<KBDLLHOOKSTRUCT> g_pending;

std::atomic<bool> g_pressFunAndUp{false};

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
        std::lock_guard<std::mutex> guard(g_dataLock);
        if (g_sink) {
            g_pending.push_back(*reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam));
            // Each message takes the oldest record: one that never goes out must not stay for the next.
            if (!PostMessageW(g_sink, kKeyMessage, wParam, 0)) g_pending.pop_back();
        }
    }
    // Whatever the callback would say, the key must still reach its window.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kKeyMessage) {
        KBDLLHOOKSTRUCT record;
        HookKeyCallback callback;
        {
            std::lock_guard<std::mutex> guard(g_dataLock);
            // A window left over from an earlier SetHook must not take the new one's events.
            if (hwnd != g_sink || g_pending.empty()) {
                return 0;
            }
            record = g_pending.front();
            g_pending.pop_front();
            callback = g_callback;
        }
        // Outside the lock: the callback may call back into the library.
        if (callback) {
            callback(HC_ACTION, wParam, reinterpret_cast<LPARAM>(&record));
        }
        return 0;
    }
    if (msg == WM_CLOSE) {
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct ThreadStart {
    HANDLE ready;
    bool hooked;
};

DWORD WINAPI HookThread(LPVOID param)
{
    auto* start = static_cast<ThreadStart*>(param);
    MSG msg;
    // Creates this thread's queue so that the quit message of ReleaseHook cannot be lost.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    // Low-level hooks are called on the installing thread, and only while it pumps messages.
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, g_module, 0);
    start->hooked = hook != nullptr;
    SetEvent(start->ready);
    if (!hook) {
        return 1;
    }
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    UnhookWindowsHookEx(hook);
    return 0;
}

void StopThread()
{
    if (!g_thread) {
        return;
    }
    PostThreadMessageW(g_threadId, WM_QUIT, 0, 0);
    // Past the bound the thread is left behind; the sink is gone, so it delivers nothing.
    WaitForSingleObject(g_thread, kJoinBoundMs);
    CloseHandle(g_thread);
    g_thread = nullptr;
    g_threadId = 0;
}

void DropSink()
{
    HWND sink;
    {
        std::lock_guard<std::mutex> guard(g_dataLock);
        sink = g_sink;
        g_sink = nullptr;
        g_callback = nullptr;
        g_pending.clear();
    }
    if (!sink) {
        return;
    }
    // A window can only be destroyed by its own thread.
    if (GetWindowThreadProcessId(sink, nullptr) == GetCurrentThreadId()) {
        DestroyWindow(sink);
    } else {
        PostMessageW(sink, WM_CLOSE, 0, 0);
    }
}

void ReleaseLocked()
{
    DropSink();
    StopThread();
}

bool RegisterSinkClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = SinkProc;
    wc.hInstance = g_module;
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HOOK_API int SetHook(HookKeyCallback callback)
{
    std::lock_guard<std::mutex> api(g_apiLock);
    ReleaseLocked();
    if (!callback || !RegisterSinkClass()) {
        return 0;
    }
    HWND sink = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                g_module, nullptr);
    if (!sink) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(g_dataLock);
        g_sink = sink;
        g_callback = callback;
    }
    ThreadStart start{CreateEventW(nullptr, TRUE, FALSE, nullptr), false};
    if (start.ready) {
        g_thread = CreateThread(nullptr, 0, HookThread, &start, 0, &g_threadId);
    }
    if (g_thread) {
        WaitForSingleObject(start.ready, INFINITE);
    }
    if (start.ready) {
        CloseHandle(start.ready);
    }
    if (!g_thread || !start.hooked) {
        ReleaseLocked();
        return 0;
    }
    return 1;
}

HOOK_API void SetIsPressFunAndUp(bool pressed)
{
    g_pressFunAndUp.store(pressed);
}

HOOK_API void ReleaseHook()
{
    std::lock_guard<std::mutex> api(g_apiLock);
    ReleaseLocked();
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
    }
    return TRUE;
}
