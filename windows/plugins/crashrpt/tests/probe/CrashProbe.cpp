// Installs the crash reporter as the program does, then faults as asked:
//   crash REPORTDIR WORKDIR   write where no memory is
//   abort REPORTDIR WORKDIR   abort()
//   overflow REPORTDIR WORKDIR run out of stack
//   restart REPORTDIR WORKDIR crash once it has run for over a second, asking for a restart after one
//   /restart                  (the restarted probe) leave "restarted.txt" in the current folder
//   badsize                   install with a record of the wrong size, then carry on
// The program attaches the day's log from the "log" folder beside it; REPORTDIR takes the reports.
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "windows/app/program/CrashReport.h"

namespace {

// Never cleared: the compiler cannot tell that the recursion has no end.
volatile bool g_deeper = true;

// Each call keeps a page of its own on the stack, and uses it after the next call returns.
int Deeper(int depth)
{
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    return g_deeper ? Deeper(depth + 1) + page[0] : page[0];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && wcscmp(argv[1], L"badsize") == 0) {
        CR_INSTALL_INFOW info;
        FillCrashReportRecord(&info);
        info.cb = static_cast<WORD>(sizeof(CR_INSTALL_INFOW) - 4);
        const int result = InstallCrashReport(&info);
        printf("running on\n");
        return result == 1 ? 0 : 2;
    }
    if (argc == 2 && wcscmp(argv[1], L"/restart") == 0) {
        FILE* marker = fopen("restarted.txt", "wb");
        if (marker != nullptr) fclose(marker);
        return 0;
    }
    if (argc != 4) {
        fprintf(stderr, "probe: unknown arguments\n");
        return 2;
    }
    if (!SetCurrentDirectoryW(argv[3])) {
        fprintf(stderr, "probe: cannot enter the work folder (%lu)\n", GetLastError());
        return 2;
    }
    CR_INSTALL_INFOW info;
    FillCrashReportRecord(&info);
    info.pszErrorReportSaveDir = argv[2];
    const bool restart = wcscmp(argv[1], L"restart") == 0;
    if (restart) info.nRestartTimeout = 1;
    if (InstallCrashReport(&info) != 0) {
        fprintf(stderr, "probe: install failed\n");
        return 2;
    }
    if (wcscmp(argv[1], L"abort") == 0) abort();
    if (wcscmp(argv[1], L"overflow") == 0) return Deeper(0);
    if (restart) {
        // Old enough to be started again.
        const ULONGLONG start = GetTickCount64();
        while (GetTickCount64() - start < 1500) Sleep(50);
    }
    if (restart || wcscmp(argv[1], L"crash") == 0) {
        // Reserved, never committed: under Wine the null page may be mapped, this never is.
        int* volatile nowhere = static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
        *nowhere = 1;
    }
    fprintf(stderr, "probe: still running\n");
    return 2;
}
