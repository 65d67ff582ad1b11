#include "windows/app/program/CrashReport.h"

#include <cstdio>
#include <cwchar>

#include "windows/app/util/TextUtils.h"
#include "windows/device/CLog.h"

namespace {

constexpr DWORD kInstallFlags = 0x55fff;
constexpr UINT kErrorTextLength = 512;
constexpr DWORD kAttachFlags = 1;

BOOL CALLBACK OnCrash(LPVOID) { return TRUE; }

}  // namespace

std::wstring GetSetupVersion()
{
    wchar_t path[MAX_PATH * 2];
    swprintf(path, MAX_PATH * 2, L"%ls\\SetupVersion.txt", GetModuleDir().c_str());
    FILE* file = _wfopen(path, L"rb");
    if (file == nullptr) return std::wstring();
    // The first line, read as ANSI.
    std::string line;
    for (int c = fgetc(file); c != EOF && c != '\n'; c = fgetc(file)) line.push_back(static_cast<char>(c));
    fclose(file);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return AnsiToWide(line);
}

void FillCrashReportRecord(CR_INSTALL_INFOW* info)
{
    // The reporter copies the texts at install; the version is kept here all the same, so that a
    // filled record stays valid however long the caller holds it.
    static std::wstring version;
    version = GetSetupVersion();
    *info = CR_INSTALL_INFOW();
    info->cb = sizeof(CR_INSTALL_INFOW);
    info->pszAppName = L"Presenter";
    info->pszAppVersion = version.c_str();
    info->pfnCrashCallback = OnCrash;
    info->dwFlags = kInstallFlags;
    info->pszRestartCmdLine = L"/restart";
}

int InstallCrashReport(CR_INSTALL_INFOW* info)
{
    if (crInstallW(info) != 0) {
        wchar_t message[kErrorTextLength] = {};
        crGetLastErrorMsgW(message, kErrorTextLength);
        printf("%s\n", WideToAnsi(message).c_str());
        fflush(stdout);
        return 1;
    }
    // The day's log by its full path: the current folder at a crash is anybody's guess.
    const std::wstring log = AnsiToWide(DayLogFilePath(GetModuleDirAnsi().c_str()));
    crAddFile2W(log.c_str(), nullptr, L"Log File", kAttachFlags);
    crAddScreenshot(CR_AS_VIRTUAL_SCREEN);
    return 0;
}

int InstallCrashReport()
{
    CR_INSTALL_INFOW info;
    FillCrashReportRecord(&info);
    return InstallCrashReport(&info);
}

void UninstallCrashReport() { crUninstall(); }
