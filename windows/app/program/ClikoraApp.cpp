#include "windows/app/program/ClikoraApp.h"

#include <atomic>
#include <cwchar>
#include <string>

#include "windows/app/functions/PresenterFunctionFactory.h"
#include "windows/app/program/CMainControl.h"
#include "windows/app/program/ClikoraServices.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/util/DesktopSeams.h"
#include "windows/app/util/HiddenWindow.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/ProcessUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/util/ZipUtils.h"
#include "windows/device/CLog.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBLog.h"
#include "windows/ui/UIlib.h"

namespace {

constexpr DWORD kMainWindowStyle =
    WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

std::atomic<bool> g_startHidden{false};

struct StartFailure {
    int exitCode;
    // In the language section "other"; the English text stands in when the language files cannot be read.
    const char* key;
    const wchar_t* fallback;
};

constexpr StartFailure kNoProgramFolder{
    kExitNoProgramFolder, "app_start_failed_folder",
    L"Clikora cannot start from this folder: its name holds characters this system cannot use here. "
    L"Move the program to another folder."};
constexpr StartFailure kResourcesFailed{
    kExitResourcesFailed, "app_start_failed_resources",
    L"Clikora cannot start: its files (ImgRes.zip) are damaged and could not be unpacked. "
    L"Please install the program again."};
constexpr StartFailure kSettingsUnwritable{
    kExitSettingsUnwritable, "app_start_failed_settings",
    L"Clikora cannot start: its settings file (config.ini) cannot be written. Make sure it is not "
    L"read-only or open in another program."};

// Told to the day's log (when the folder can hold one) and to the user; the exit code to end with.
int FailStart(const StartFailure& failure, const std::string& folder, const char* why)
{
    if (!folder.empty()) CLog::GetInstance()->Open(DayLogFilePath(folder.c_str()).c_str(), true);
    WriteLogNow(KMB_LOG_ERROR, "ClikoraWinMain start failed: %s, exit code %d", why, failure.exitCode);
    CLanguageConfig::Init();
    std::wstring text = CLanguageConfig::GetString("other", failure.key);
    if (text.empty()) text = failure.fallback;
    std::wstring caption = CLanguageConfig::GetString("funsel", "app_name");
    if (caption.empty()) caption = L"Clikora";
    ShowMessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    return failure.exitCode;
}

// Told to end from outside: the tray close entry's ordered shutdown, run before this returns, since at
// the end of the session the process may go as soon as it does.
void EndFromOutside()
{
    if (HWND mainWindow = GetMainWindowHandle()) {
        SendMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(ID_TRAY_CLOSE, 0), 0);
    }
}

}  // namespace

bool IsStartHiddenCommandLine(const wchar_t* commandLine)
{
    return commandLine != nullptr && std::wcscmp(commandLine, L"hideWindows") == 0;
}

bool IsStartHidden() { return g_startHidden.load(); }

int ClikoraWinMain(HINSTANCE instance, const wchar_t* commandLine, const HiddenWindowIds& ids)
{
    if (CreateHiddenMainWindow(instance, ids) == nullptr) return 0;

    if (CreateSingleInstanceMutex()) return 0;
    g_startHidden.store(IsStartHiddenCommandLine(commandLine));

    // A folder whose name the code page cannot hold is reached by its short form.
    const std::string folder = GetModuleDirAnsi();
    // An archive that is not there leaves the unpacked folder as it is: without that folder the main
    // window cannot be made, which is told below.
    const std::string archive = folder + "\\ImgRes.zip";
    const bool archiveThere =
        !folder.empty() && GetFileAttributesA(archive.c_str()) != INVALID_FILE_ATTRIBUTES;
    const int unpacked = folder.empty() ? -1
                         : archiveThere ? UnzipToFolder(archive.c_str(), folder.c_str())
                                        : 0;

    DuiLib::CPaintManagerUI::SetInstance(instance);
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
    // Whole, not relative to the current folder, which a file dialog may move while the program runs.
    DuiLib::CPaintManagerUI::SetResourcePath((DuiLib::CPaintManagerUI::GetInstancePath() + L"ImgRes").c_str());

    // Told only now, with the current folder set: the message's texts are looked up relative to it.
    if (folder.empty())
        return FailStart(kNoProgramFolder, folder, "the program folder has no ANSI or short path");
    if (unpacked != 0) return FailStart(kResourcesFailed, folder, "ImgRes.zip could not be unpacked");
    if (!IsConfigWritable()) return FailStart(kSettingsUnwritable, folder, "config.ini cannot be written");

    InstallClikoraServices(CreatePresenterFunctions);
    auto* mainWindow = new CMainControl(L"MainUI.xml");
    if (mainWindow->Create(nullptr, L"", kMainWindowStyle, WS_EX_WINDOWEDGE) == nullptr) {
        delete mainWindow;
        return FailStart(kResourcesFailed, folder, "no main window could be made from the skin MainUI.xml");
    }
    g_bIsInitComplete.store(true);
    SetHiddenWindowEndHandler(EndFromOutside);
    mainWindow->ShowModal();
    delete mainWindow;
    return 0;
}
