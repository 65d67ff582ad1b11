// The crash reporter. On an unhandled exception (or abort) it writes a report folder holding a
// minidump ("crashdump.dmp"), copies of the attached files and, when asked, a picture of the screen
// ("screenshot.bmp"), keeps only the newest few report folders, starts the program again when asked
// and it ran long enough, then ends the process with the exception code (3 after abort). Nothing is
// sent and nothing is shown: the report stays on the computer.
//
// After a stack overflow the report is written by a thread made at install, not by the faulting
// thread: that one has next to no stack left.
#define CRASHRPT_BUILDING_DLL
#include "windows/plugins/crashrpt/CrashRpt.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr DWORD kAbortExitCode = 3;
// A program that crashes sooner than this after its start is not started again: no restart loops.
constexpr int kDefaultRestartTimeoutSeconds = 60;
// Report folders kept under the report root, the newest: each holds a picture of the whole screen.
constexpr size_t kReportsKept = 5;
// How long a faulting thread waits for the reporter thread to write the report.
constexpr DWORD kReportBoundMs = 60000;

struct AttachedFile {
    std::wstring source;
    std::wstring destName;
};

struct ReporterState {
    bool installed = false;
    DWORD flags = 0;
    MINIDUMP_TYPE dumpType = MiniDumpNormal;
    LPGETLOGFILE crashCallback = nullptr;
    // Where each crash gets its own folder.
    std::wstring reportRoot;
    std::vector<AttachedFile> files;
    bool screenshot = false;
    std::wstring restartCommandLine;
    int restartTimeoutSeconds = kDefaultRestartTimeoutSeconds;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
    void (*previousAbort)(int) = SIG_DFL;
};

std::mutex g_lock;
ReporterState g_state;

// The reporter thread and what a faulting thread hands it. Made at install, ended at uninstall.
struct ReporterThread {
    HANDLE thread = nullptr;
    HANDLE request = nullptr;
    HANDLE done = nullptr;
    EXCEPTION_POINTERS* pointers = nullptr;
    DWORD faultingThread = 0;
    bool quit = false;
};
ReporterThread g_reporter;
std::wstring g_lastError = L"Unspecified error.";
// The first fault makes the report; a fault while making it ends the process at once.
std::atomic<bool> g_reporting{false};

int Fail(const wchar_t* text)
{
    g_lastError = text;
    return 1;
}

std::wstring ExecutablePath()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return (length == 0 || length >= MAX_PATH) ? std::wstring() : std::wstring(path);
}

std::wstring FileNamePart(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The executable's product version, "a.b.c.d"; empty when it has none.
std::wstring ExecutableVersion()
{
    const std::wstring exe = ExecutablePath();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) return std::wstring();
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) return std::wstring();
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || info == nullptr)
        return std::wstring();
    wchar_t text[64];
    swprintf(text, 64, L"%u.%u.%u.%u", HIWORD(info->dwProductVersionMS), LOWORD(info->dwProductVersionMS),
             HIWORD(info->dwProductVersionLS), LOWORD(info->dwProductVersionLS));
    return text;
}

// Without a save folder, reports go under the user's local application data, per application.
std::wstring DefaultReportRoot(const std::wstring& appName, const std::wstring& appVersion)
{
    wchar_t localAppData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData)))
        return std::wstring();
    return std::wstring(localAppData) + L"\\CrashRpt\\UnsentCrashReports\\" + appName + L"_" + appVersion;
}

std::wstring NewReportFolder(const std::wstring& root)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[64];
    swprintf(name, 64, L"%04u%02u%02u-%02u%02u%02u-%lu", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, static_cast<unsigned long>(GetCurrentProcessId()));
    std::wstring folder = root + L"\\" + name;
    int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS) return std::wstring();
    return folder;
}

// Report folders are named by their local time, so the names sort oldest first.
void PruneReports(const std::wstring& root)
{
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(root, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (it->is_directory(error)) folders.push_back(it->path());
    }
    if (folders.size() <= kReportsKept) return;
    std::sort(folders.begin(), folders.end());
    for (size_t i = 0; i + kReportsKept < folders.size(); ++i) std::filesystem::remove_all(folders[i], error);
}

void WriteMinidump(const std::wstring& folder, EXCEPTION_POINTERS* pointers, DWORD threadId,
                   MINIDUMP_TYPE type)
{
    const std::wstring path = folder + L"\\crashdump.dmp";
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    MINIDUMP_EXCEPTION_INFORMATION exception = {};
    exception.ThreadId = threadId;
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = FALSE;
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, type, pointers ? &exception : nullptr,
                      nullptr, nullptr);
    CloseHandle(file);
}

void WriteScreenshot(const std::wstring& folder)
{
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0) return;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap != nullptr && pixels != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY | CAPTUREBLT);
        SelectObject(memory, old);
        GdiFlush();

        const DWORD imageSize = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
        BITMAPFILEHEADER header = {};
        header.bfType = 0x4D42;
        header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        header.bfSize = header.bfOffBits + imageSize;
        info.bmiHeader.biSizeImage = imageSize;
        const std::wstring path = folder + L"\\screenshot.bmp";
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, &header, sizeof(header), &written, nullptr);
            WriteFile(file, &info.bmiHeader, sizeof(BITMAPINFOHEADER), &written, nullptr);
            WriteFile(file, pixels, imageSize, &written, nullptr);
            CloseHandle(file);
        }
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

ULONGLONG SecondsSinceStart()
{
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG start = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    const ULONGLONG current = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return current > start ? (current - start) / 10000000ULL : 0;
}

void Restart(const std::wstring& commandLine)
{
    const std::wstring exe = ExecutablePath();
    if (exe.empty()) return;
    std::wstring command = L"\"" + exe + L"\"";
    if (!commandLine.empty()) command += L" " + commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// The report of the fault of threadId, and the restart. No lock: the faulting thread may hold it, and
// nothing changes the state any more.
void WriteReport(EXCEPTION_POINTERS* pointers, DWORD threadId)
{
    const ReporterState& state = g_state;
    if (state.installed && (state.crashCallback == nullptr || state.crashCallback(nullptr))) {
        const std::wstring folder = NewReportFolder(state.reportRoot);
        if (!folder.empty()) {
            WriteMinidump(folder, pointers, threadId, state.dumpType);
            for (const AttachedFile& file : state.files) {
                CopyFileW(file.source.c_str(), (folder + L"\\" + file.destName).c_str(), FALSE);
            }
            if (state.screenshot) WriteScreenshot(folder);
            PruneReports(state.reportRoot);
        }
    }
    if (state.installed && (state.flags & CR_INST_APP_RESTART) &&
        SecondsSinceStart() >= static_cast<ULONGLONG>(state.restartTimeoutSeconds))
        Restart(state.restartCommandLine);
}

DWORD WINAPI ReporterMain(LPVOID)
{
    WaitForSingleObject(g_reporter.request, INFINITE);
    if (!g_reporter.quit) WriteReport(g_reporter.pointers, g_reporter.faultingThread);
    SetEvent(g_reporter.done);
    return 0;
}

bool StartReporterThread()
{
    g_reporter = ReporterThread();
    g_reporter.request = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_reporter.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_reporter.request && g_reporter.done) {
        g_reporter.thread = CreateThread(nullptr, 0, ReporterMain, nullptr, 0, nullptr);
    }
    return g_reporter.thread != nullptr;
}

void StopReporterThread()
{
    if (g_reporter.thread) {
        g_reporter.quit = true;
        SetEvent(g_reporter.request);
        WaitForSingleObject(g_reporter.thread, INFINITE);
        CloseHandle(g_reporter.thread);
    }
    if (g_reporter.request) CloseHandle(g_reporter.request);
    if (g_reporter.done) CloseHandle(g_reporter.done);
    g_reporter = ReporterThread();
}

// After a stack overflow the faulting thread only hands over: few calls, no allocation. Any other
// fault it reports itself, which is quicker, as the dump then need not stop it first.
[[noreturn]] void ReportAndEnd(EXCEPTION_POINTERS* pointers, DWORD exitCode)
{
    if (g_reporting.exchange(true)) TerminateProcess(GetCurrentProcess(), exitCode);
    if (exitCode == static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW) && g_reporter.thread) {
        g_reporter.pointers = pointers;
        g_reporter.faultingThread = GetCurrentThreadId();
        SetEvent(g_reporter.request);
        WaitForSingleObject(g_reporter.done, kReportBoundMs);
    } else {
        WriteReport(pointers, GetCurrentThreadId());
    }
    TerminateProcess(GetCurrentProcess(), exitCode);
    for (;;) Sleep(INFINITE);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers)
{
    const DWORD code = (pointers && pointers->ExceptionRecord) ? pointers->ExceptionRecord->ExceptionCode : 1;
    ReportAndEnd(pointers, code);
}

void OnAbort(int) { ReportAndEnd(nullptr, kAbortExitCode); }

}  // namespace

CRASHRPTAPI(int) crInstallW(CR_INSTALL_INFOW* pInfo)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (pInfo == nullptr) return Fail(L"pInfo is NULL.");
    if (pInfo->cb != sizeof(CR_INSTALL_INFOW)) return Fail(L"pInfo->cb should be sizeof(CR_INSTALL_INFO).");
    if (g_state.installed) return Fail(L"The crash handler is already installed in this process.");

    const std::wstring exe = ExecutablePath();
    std::wstring appName = pInfo->pszAppName ? pInfo->pszAppName : FileNamePart(exe);
    std::wstring appVersion;
    if (pInfo->pszAppVersion != nullptr) {
        appVersion = pInfo->pszAppVersion;
    } else {
        appVersion = ExecutableVersion();
        if (appVersion.empty())
            return Fail(L"No application version was given and the executable has no version information.");
    }
    std::wstring root = pInfo->pszErrorReportSaveDir ? std::wstring(pInfo->pszErrorReportSaveDir)
                                                     : DefaultReportRoot(appName, appVersion);
    if (root.empty()) return Fail(L"The folder for error reports could not be found.");

    g_state = ReporterState();
    g_state.flags = pInfo->dwFlags;
    g_state.dumpType = pInfo->uMiniDumpType;
    g_state.crashCallback = pInfo->pfnCrashCallback;
    g_state.reportRoot = root;
    if (pInfo->pszRestartCmdLine) g_state.restartCommandLine = pInfo->pszRestartCmdLine;
    if (pInfo->nRestartTimeout > 0) g_state.restartTimeoutSeconds = pInfo->nRestartTimeout;
    if (g_state.flags & CR_INST_STRUCTURED_EXCEPTION_HANDLER)
        g_state.previousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
    if (g_state.flags & CR_INST_SIGABRT_HANDLER) g_state.previousAbort = std::signal(SIGABRT, OnAbort);
    // Without the thread the faulting thread writes the report itself, as far as its stack goes.
    StartReporterThread();
    g_state.installed = true;
    g_lastError = L"Success.";
    return 0;
}

CRASHRPTAPI(int) crUninstall()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_state.installed) return Fail(L"The crash handler was not installed.");
    if (g_state.flags & CR_INST_STRUCTURED_EXCEPTION_HANDLER)
        SetUnhandledExceptionFilter(g_state.previousFilter);
    if (g_state.flags & CR_INST_SIGABRT_HANDLER) std::signal(SIGABRT, g_state.previousAbort);
    StopReporterThread();
    g_state = ReporterState();
    g_lastError = L"Success.";
    return 0;
}

CRASHRPTAPI(int) crAddFile2W(LPCWSTR pszFile, LPCWSTR pszDestFile, LPCWSTR /*pszDesc*/, DWORD dwFlags)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_state.installed) return Fail(L"The crash handler is not installed.");
    if (pszFile == nullptr || *pszFile == L'\0') return Fail(L"pszFile is NULL or empty.");
    // A relative name means the current folder now, not at the crash.
    wchar_t full[MAX_PATH] = {};
    DWORD length = GetFullPathNameW(pszFile, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return Fail(L"The file path is not valid.");
    if ((dwFlags & CR_AF_FILE_MUST_EXIST) && GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES)
        return Fail(L"The file does not exist.");
    std::wstring dest = (pszDestFile && *pszDestFile) ? std::wstring(pszDestFile) : FileNamePart(full);
    if (dest.find_first_of(L"\\/:") != std::wstring::npos)
        return Fail(L"The destination name must be a file name without a folder.");
    g_state.files.push_back({full, dest});
    g_lastError = L"Success.";
    return 0;
}

CRASHRPTAPI(int) crAddScreenshot(DWORD /*dwFlags*/)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_state.installed) return Fail(L"The crash handler is not installed.");
    g_state.screenshot = true;
    g_lastError = L"Success.";
    return 0;
}

CRASHRPTAPI(int) crGetLastErrorMsgW(LPWSTR pszBuffer, UINT uBuffSize)
{
    if (pszBuffer == nullptr || uBuffSize == 0) return -1;
    std::lock_guard<std::mutex> guard(g_lock);
    const size_t count = std::min<size_t>(g_lastError.size(), uBuffSize - 1);
    wmemcpy(pszBuffer, g_lastError.c_str(), count);
    pszBuffer[count] = L'\0';
    return static_cast<int>(count);
}
