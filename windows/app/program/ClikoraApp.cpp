#include "windows/app/program/ClikoraApp.h"

#include <atomic>
#include <cwchar>
#include <string>

#include "windows/app/functions/PresenterFunctionFactory.h"
#include "windows/app/program/CMainControl.h"
#include "windows/app/program/ClikoraServices.h"
#include "windows/app/util/HiddenWindow.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/ProcessUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/util/ZipUtils.h"
#include "windows/device/KMBControler.h"
#include "windows/ui/UIlib.h"

namespace {

constexpr DWORD kMainWindowStyle =
    WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

std::atomic<bool> g_startHidden{false};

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

    const std::string folder = WideToAnsi(GetModuleDir());
    UnzipToFolder((folder + "\\ImgRes.zip").c_str(), folder.c_str());

    DuiLib::CPaintManagerUI::SetInstance(instance);
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
    // Whole, not relative to the current folder, which a file dialog may move while the program runs.
    DuiLib::CPaintManagerUI::SetResourcePath((DuiLib::CPaintManagerUI::GetInstancePath() + L"ImgRes").c_str());

    InstallClikoraServices(CreatePresenterFunctions);
    auto* mainWindow = new CMainControl(L"MainUI.xml");
    mainWindow->Create(nullptr, L"", kMainWindowStyle, WS_EX_WINDOWEDGE);
    g_bIsInitComplete.store(true);
    SetHiddenWindowEndHandler(EndFromOutside);
    mainWindow->ShowModal();
    delete mainWindow;
    return 0;
}
