// NelvaServer: a windowless program started at log-in that starts Clikora when the receiver is
// plugged in, and once shortly after its own start.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBLog.h"
#include "core/KMBMemPool.h"
#include "core/KMBThread.h"
#include "windows/app/util/HiddenWindow.h"
#include "windows/launcher/LauncherCore.h"
#include "windows/launcher/resource.h"

namespace {

constexpr wchar_t kInstanceMutexName[] = L"Global\\Rack47_ProcessCtrlMutex_mpQuendrixServer";
// How long the end of the program waits for its threads.
constexpr uint32_t kThreadEndWaitMs = 2000;

// Where the exit posts its message; kept here, not on the stack, since a thread let go may outlive it.
std::atomic<DWORD> g_notifyThreadId{0};

}  // namespace

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    const HiddenWindowIds ids{IDS_APP_TITLE,   IDC_NELVASERVER, IDI_NELVASERVER, IDI_SMALL,
                              IDC_NELVASERVER, IDD_ABOUTBOX,    IDM_ABOUT,       IDM_EXIT};
    if (CreateHiddenMainWindow(instance, ids) == nullptr) {
        return 0;
    }

    SetLastError(ERROR_SUCCESS);
    HANDLE instanceMutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    if (GetLastError() != ERROR_SUCCESS) {
        std::printf("Server Client Runing!\n");
        std::fflush(stdout);
        return 0;
    }

    RegisterAutoRun();

    // Without the pool and its queues no thread could work.
    if (InitMemPool() != 0) {
        return 0;
    }
    if (CreateDataQueueMgr() != 0) {
        ExitMemPool();
        return 0;
    }

    KMBLogContext* log = CreateLogContext();
    SetLauncherRunning(true);
    StartLogThread(log);

    KMBThread threads[4];
    threads[0].Start("ThreadInitKMBServer", [](KMBThread&) { ThreadInitKMBServer(nullptr); });
    threads[1].Start("ThreadDevNotifyFunc", [](KMBThread&) {
        g_notifyThreadId.store(GetCurrentThreadId());
        ThreadDevNotifyFunc(nullptr);
    });
    threads[2].Start("ThreadFindHIDFunc", [](KMBThread&) { ThreadFindHIDFunc(nullptr); });
    threads[3].Start("ThreadStartApp", [](KMBThread&) { ThreadStartApp(nullptr); });

    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDC_NELVASERVER));
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorW(msg.hwnd, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    SetLauncherRunning(false);
    PostThreadMessageW(g_notifyThreadId.load(), WM_LAUNCHER_EXIT, 0, 0);
    WakeInitKMBServer();
    // The poll ends within its interval; a thread still pausing after that is let go and ends with the
    // process.
    const uint64_t deadline = KMBNowMs() + kThreadEndWaitMs;
    for (KMBThread& thread : threads) {
        const uint64_t now = KMBNowMs();
        if (!thread.Join(now < deadline ? static_cast<uint32_t>(deadline - now) : 0)) {
            thread.Detach();
        }
    }
    // Lines still queued reach the file.
    StopLogThread(log);
    if (instanceMutex != nullptr) {
        ReleaseMutex(instanceMutex);
        CloseHandle(instanceMutex);
    }
    return static_cast<int>(msg.wParam);
}
