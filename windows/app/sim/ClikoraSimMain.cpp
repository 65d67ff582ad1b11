// ClikoraSim.exe: Clikora with a simulated receiver behind the HID seam, for development without the
// hardware and for the end-to-end tests. A presenter receiver is plugged from the start; the script
// named by CLIKORA_SIM_SCRIPT drives its remote once the main window exists.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/KMBClock.h"
#include "testing/SimulatedReceiver.h"
#include "windows/app/program/ClikoraApp.h"
#include "windows/app/res/ClikoraWindowIds.h"
#include "windows/app/sim/SimScript.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBLog.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace {

constexpr uint32_t kInitPollMs = 50;

// Live until the process ends: the link's threads read it up to their last step.
SimulatedReceiver* const g_receiver = new SimulatedReceiver;
SimulatedHidSeam* const g_seam = new SimulatedHidSeam(*g_receiver);
SimScript g_script;

DWORD WINAPI ScriptThread(LPVOID)
{
    while (!g_bIsInitComplete.load()) KMBSleepMs(kInitPollMs);
    WriteLog(KMB_LOG_INFO, "ClikoraSim script begin steps:%d", static_cast<int>(g_script.steps.size()));
    RunSimScript(g_script, *g_receiver);
    WriteLog(KMB_LOG_INFO, "ClikoraSim script end");
    return 0;
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    KMBSetHidSeam(g_seam);
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        g_script = LoadSimScript(path);
        for (const std::string& error : g_script.errors)
            std::fprintf(stderr, "ClikoraSim: %s\n", error.c_str());
        std::fflush(stderr);
        if (HANDLE thread = CreateThread(nullptr, 0, ScriptThread, nullptr, 0, nullptr)) CloseHandle(thread);
    }
    return ClikoraWinMain(instance, commandLine, kClikoraWindowIds);
}
