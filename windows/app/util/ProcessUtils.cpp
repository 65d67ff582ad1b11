#include "windows/app/util/ProcessUtils.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "windows/app/util/TextUtils.h"

namespace {

constexpr wchar_t kInstanceMutexName[] = L"Global\\Rack47_ProcessCtrlMutex_QuendrixExe";
// Owned by an instance from the start of its shutdown until its process ends (the system lets it go then).
constexpr wchar_t kEndingMutexName[] = L"Global\\Rack47_ProcessCtrlMutex_QuendrixExe_Ending";
// How long a start waits for an ending instance: far above a whole shutdown, even one whose window
// teardown is slow.
constexpr DWORD kEndingWaitMs = 30000;

std::mutex g_mutexLock;
HANDLE g_instanceMutex = nullptr;
HANDLE g_endingMutex = nullptr;

// The instance mutex goes first at shutdown, while the receiver and the keyboard hook are still held:
// a start in those moments waits for the end. False when the ending instance is still there after the
// bound.
bool WaitForEndingInstance()
{
    HANDLE ending = OpenMutexW(SYNCHRONIZE, FALSE, kEndingMutexName);
    if (ending == nullptr) return true;
    const DWORD result = WaitForSingleObject(ending, kEndingWaitMs);
    const bool ended = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    if (ended) ReleaseMutex(ending);
    CloseHandle(ending);
    return ended;
}

}  // namespace

bool CreateSingleInstanceMutex()
{
    std::lock_guard<std::mutex> guard(g_mutexLock);
    // Started again in the same process: its own shutdown is no other instance.
    if (g_endingMutex) {
        ReleaseMutex(g_endingMutex);
        CloseHandle(g_endingMutex);
        g_endingMutex = nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    DWORD error = GetLastError();
    if (mutex) {
        if (g_instanceMutex) CloseHandle(g_instanceMutex);
        g_instanceMutex = mutex;
    }
    if (error != ERROR_SUCCESS) return true;
    if (WaitForEndingInstance()) return false;
    // Still ending after the bound: this start gives way as to a running instance.
    CloseHandle(g_instanceMutex);
    g_instanceMutex = nullptr;
    return true;
}

void CloseSingleInstanceMutex()
{
    std::lock_guard<std::mutex> guard(g_mutexLock);
    if (g_instanceMutex) {
        if (g_endingMutex == nullptr) g_endingMutex = CreateMutexW(nullptr, TRUE, kEndingMutexName);
        CloseHandle(g_instanceMutex);
        g_instanceMutex = nullptr;
    }
}

// Matches the executable's own file name: a longer name that merely contains the wanted
// one (or a folder of that name) is another program. No debug privilege is needed for
// a snapshot, and limited query rights open even elevated processes.
HANDLE FindProcessByModule(const wchar_t* name)
{
    if (!name || !*name) return nullptr;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE found = nullptr;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) != 0) continue;
        found = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE,
                            entry.th32ProcessID);
        if (!found) found = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

bool GetFileVersionString(const wchar_t* path, std::wstring* version)
{
    if (!path || !version) return false;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return false;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    wchar_t text[64];
    swprintf(text, 64, L"%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
             HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
    *version = text;
    return true;
}

int CompareVersionString(const char* a, const char* b)
{
    const char* pa = a ? a : "";
    const char* pb = b ? b : "";
    while (*pa && *pb && strchr(pa, '.') && strchr(pb, '.')) {
        const char* dotA = strchr(pa, '.');
        const char* dotB = strchr(pb, '.');
        std::string fieldA(pa, dotA);
        std::string fieldB(pb, dotB);
        long numberA = strtol(fieldA.c_str(), nullptr, 10);
        long numberB = strtol(fieldB.c_str(), nullptr, 10);
        pa = dotA + 1;
        pb = dotB + 1;
        if (numberA != numberB) return numberA < numberB ? -1 : 1;
    }
    double restA = ParseDecimal(pa);
    double restB = ParseDecimal(pb);
    if (restA < restB) return -1;
    return restA > restB ? 1 : 0;
}

int CompareVersionString(const wchar_t* a, const wchar_t* b)
{
    return CompareVersionString(WideToAnsi(a).c_str(), WideToAnsi(b).c_str());
}
