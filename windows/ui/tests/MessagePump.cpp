#include "windows/ui/tests/MessagePump.h"

#include "windows/ui/UIlib.h"

bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (pred()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        // Wakes early when a message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

int RunPostedCalls(HWND hWnd)
{
    const UINT invoke = DuiLib::CPaintManagerUI::GetInvokeMessage();
    MSG msg;
    int ran = 0;
    while (PeekMessageW(&msg, hWnd, invoke, invoke, PM_REMOVE)) {
        ++ran;
        DispatchMessageW(&msg);
    }
    return ran;
}
