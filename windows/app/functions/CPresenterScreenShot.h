// The screenshot function: the capture itself is Orvantel.dll's, run on a thread of its own; the
// library tells through a callback when it saves, so that the function manager can hold the remote's
// commands back meanwhile.
#pragma once

#include <windows.h>

#include <atomic>

#include "core/CriticalSection.h"
#include "windows/app/functions/IPresenterFunction.h"

class CPresenterScreenShot : public IPresenterFunction {
public:
    CPresenterScreenShot() = default;
    // Ends a running capture and waits for its thread.
    ~CPresenterScreenShot() override;
    CPresenterScreenShot(const CPresenterScreenShot&) = delete;
    CPresenterScreenShot& operator=(const CPresenterScreenShot&) = delete;

    void Release() override {}
    void Create() override;
    bool Show(POINT point) override;
    void Move(POINT) override {}
    bool Hide(bool force) override;
    bool IsShow() override { return m_shown; }
    void SetDoAndUp(POINT) override {}
    void SetDoAndDown(POINT) override {}
    bool IsScreenShotSaving() override;

    static void SetSaving(bool saving);
    // The library's callback; always 1.
    static int OnCallBackFunction(int event);

private:
    static DWORD WINAPI OnCreateScreenShotThread(LPVOID param);
    // The export's address, or null; callers cast it to the export's type.
    void* Export(const char* name);

    // Read by the function manager's threads without the lock.
    std::atomic<bool> m_shown{false};
    HMODULE m_module = nullptr;
    HANDLE m_thread = nullptr;
    bool m_running = false;
    CriticalSection m_lock;
};
