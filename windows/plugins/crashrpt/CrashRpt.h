// Our crash reporter "CrashRpt1403.dll": the install record and the calls, with the published
// CrashRpt names and layout (wide strings only). The program binds the calls by ordinal through the
// import library made from CrashRpt1403.def.
#pragma once

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

#ifdef CRASHRPT_BUILDING_DLL
#define CRASHRPTAPI(type) extern "C" __declspec(dllexport) type WINAPI
#else
#define CRASHRPTAPI(type) extern "C" __declspec(dllimport) type WINAPI
#endif

// Called with null on a crash, before the report is made; FALSE skips the report.
typedef BOOL(CALLBACK* LPGETLOGFILE)(LPVOID lpvState);

// Install flags this reporter honours; the others are accepted and have no effect here.
constexpr DWORD CR_INST_STRUCTURED_EXCEPTION_HANDLER = 0x1;
constexpr DWORD CR_INST_SIGABRT_HANDLER = 0x80;
// After the report the program is started again with pszRestartCmdLine, once it has run for
// nRestartTimeout seconds (0: 60).
constexpr DWORD CR_INST_APP_RESTART = 0x10000;

// File flags: the file is copied into the report when the crash happens, whatever they say,
// except that a file that must exist is checked when it is attached.
constexpr DWORD CR_AF_MAKE_FILE_COPY = 0x1;
constexpr DWORD CR_AF_FILE_MUST_EXIST = 0x2;

// Screenshot flags: the whole virtual screen is taken whatever they say.
constexpr DWORD CR_AS_VIRTUAL_SCREEN = 0;

struct CR_INSTALL_INFOW {
    WORD cb;  // sizeof(CR_INSTALL_INFOW): 104 in a 32-bit build
    LPCWSTR pszAppName;
    LPCWSTR pszAppVersion;
    LPCWSTR pszEmailTo;
    LPCWSTR pszEmailSubject;
    LPCWSTR pszUrl;
    LPCWSTR pszCrashSenderPath;
    LPGETLOGFILE pfnCrashCallback;
    UINT uPriorities[5];
    DWORD dwFlags;
    LPCWSTR pszPrivacyPolicyURL;
    LPCWSTR pszDebugHelpDLL;
    MINIDUMP_TYPE uMiniDumpType;
    LPCWSTR pszErrorReportSaveDir;
    LPCWSTR pszRestartCmdLine;
    LPCWSTR pszLangFilePath;
    LPCWSTR pszEmailText;
    LPCWSTR pszSmtpProxy;
    LPCWSTR pszCustomSenderIcon;
    LPCWSTR pszSmtpLogin;
    LPCWSTR pszSmtpPassword;
    int nRestartTimeout;
};
#ifndef _WIN64
static_assert(sizeof(CR_INSTALL_INFOW) == 104, "the published 32-bit record is 104 bytes");
#endif

// Ordinal 7. 0 installed; non-zero otherwise, with the reason kept for crGetLastErrorMsgW.
CRASHRPTAPI(int) crInstallW(CR_INSTALL_INFOW* pInfo);
// Ordinal 9. 0 uninstalled; non-zero when nothing was installed.
CRASHRPTAPI(int) crUninstall();
// Ordinal 15. Copies the file into the report on a crash, under pszDestFile (null: its own name).
CRASHRPTAPI(int) crAddFile2W(LPCWSTR pszFile, LPCWSTR pszDestFile, LPCWSTR pszDesc, DWORD dwFlags);
// Ordinal 17. Adds a picture of the screen at the moment of the crash to the report.
CRASHRPTAPI(int) crAddScreenshot(DWORD dwFlags);
// Ordinal 23. Copies the last error text into the buffer (cut to fit, always terminated); returns
// the characters copied, or -1 without a buffer.
CRASHRPTAPI(int) crGetLastErrorMsgW(LPWSTR pszBuffer, UINT uBuffSize);
