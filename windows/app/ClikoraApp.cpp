/*
 * Starts the program and runs its main window until that closes. ClikoraWinMain first makes a
 * plain Win32 window that is never shown, then gives up if the single-instance check says so,
 * unpacks the skin images, points the UI library at them and installs the services. Only then does
 * it build CMainControl and enter its modal loop. WndProc and About serve the hidden window alone,
 * while the start-hidden flag is kept for IsStartHidden.
 */
#include "windows/app/ClikoraApp.h"

#include <atomic>
#include <cwchar>
#include <string>

#include "windows/app/CMainControl.h"
#include "windows/app/ClikoraServices.h"
#include "windows/app/PresenterFunctionFactory.h"
#include "windows/app/ProcessUtils.h"
#include "windows/app/TextUtils.h"
#include "windows/app/ZipUtils.h"
#include "windows/app/res/resource.h"
#include "windows/device/KMBControler.h"
#include "windows/ui/UIlib.h"

namespace {

constexpr int kMaxLoadString = 100;
constexpr DWORD kMainWindowStyle =
    WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

HINSTANCE g_instance = nullptr;
wchar_t g_title[kMaxLoadString];
wchar_t g_windowClass[kMaxLoadString];
// Atomic, so IsStartHidden may be asked from any thread.
std::atomic<bool> g_startHidden{false};

INT_PTR CALLBACK About(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDM_ABOUT:
                    DialogBoxW(g_instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), window, About);
                    return 0;
                case IDM_EXIT:
                    DestroyWindow(window);
                    return 0;
                default:
                    return DefWindowProcW(window, message, wParam, lParam);
            }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint and EndPaint mark the window as painted; without them Windows would keep
            // sending WM_PAINT.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

ATOM MyRegisterClass(HINSTANCE instance)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_CLIKORA));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCEW(IDC_CLIKORA);
    wc.lpszClassName = g_windowClass;
    wc.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SMALL));
    return RegisterClassExW(&wc);
}

// The hidden top-level window; never shown.
HWND InitInstance(HINSTANCE instance)
{
    // Kept for WndProc, which needs the module to load the About dialog.
    g_instance = instance;
    return CreateWindowW(g_windowClass, g_title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                         nullptr, nullptr, instance, nullptr);
}

}  // namespace

bool IsStartHiddenCommandLine(const wchar_t* commandLine)
{
    // The whole command line has to match, case included: "hideWindows" gives true, while
    // "hidewindows" or a trailing space gives false.
    return commandLine != nullptr && std::wcscmp(commandLine, L"hideWindows") == 0;
}

bool IsStartHidden() { return g_startHidden.load(); }

int ClikoraWinMain(HINSTANCE instance, const wchar_t* commandLine)
{
    // Both strings come before MyRegisterClass and InitInstance, which read them from the globals.
    LoadStringW(instance, IDS_APP_TITLE, g_title, kMaxLoadString);
    LoadStringW(instance, IDC_CLIKORA, g_windowClass, kMaxLoadString);
    MyRegisterClass(instance);
    if (InitInstance(instance) == nullptr) return 0;

    // A true result ends this process before it unpacks files or starts services.
    if (CreateSingleInstanceMutex()) return 0;
    // Stored before the main window exists, so code run during its creation already sees the right
    // answer.
    g_startHidden.store(IsStartHiddenCommandLine(commandLine));

    const std::string folder = WideToAnsi(GetModuleDir());
    // The archive lies beside the program and is unpacked there, ahead of the resource path below
    // that names ImgRes.
    UnzipToFolder((folder + "\\ImgRes.zip").c_str(), folder.c_str());

    DuiLib::CPaintManagerUI::SetInstance(instance);
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
    DuiLib::CPaintManagerUI::SetResourcePath(L"ImgRes");

    InstallClikoraServices(CreatePresenterFunctions);
    auto* mainWindow = new CMainControl(L"MainUI.xml");
    mainWindow->Create(nullptr, L"", kMainWindowStyle, WS_EX_WINDOWEDGE);
    // Set once Create has returned and before the modal loop starts.
    g_bIsInitComplete.store(true);
    mainWindow->ShowModal();
    delete mainWindow;
    return 0;
}
