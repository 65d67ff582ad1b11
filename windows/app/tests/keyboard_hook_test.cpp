// Hook.dll as the program loads it, from its own folder, under real input: keys injected with
// SendInput while a window of this test holds the focus.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "windows/app/functions/CBlankScreenUI.h"
#include "windows/app/functions/CustomKeyActions.h"
#include "windows/app/functions/KeyboardHook.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/PlainWindow.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/UIlib.h"
#include "windows/ui/tests/KeyInput.h"

namespace {

// The keys that reached the test window, in order. The window procedure fills it while a test
// pumps messages, which is how a test sees that the hook passed a key on.
std::vector<WPARAM> g_windowKeys;

LRESULT CALLBACK FocusWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_KEYDOWN:
        // Keys pressed while Alt is down, and F10, come as this message instead of WM_KEYDOWN.
        case WM_SYSKEYDOWN:
            g_windowKeys.push_back(wParam);
            return 0;
        // Keeps Alt from opening the (absent) menu.
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_SYSCOMMAND:
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

bool WindowGot(WPARAM vk)
{
    for (WPARAM key : g_windowKeys) {
        if (key == vk) return true;
    }
    return false;
}

// The flag in a stroke is true for a release and false for a press. A failed assertion leaves just
// this helper, so the calling test runs on and fails at its next wait.
void Send(const std::vector<KeyStroke>& strokes) { ASSERT_TRUE(SendKeyStrokes(strokes)); }

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

// The test window stands for the main window: shown, in front, with the focus.
class KeyboardHookTest : public ::testing::Test {
protected:
    // The config is reset before the window exists, and the hook is left to the tests, since they
    // set the capture state first.
    void SetUp() override
    {
        g_windowKeys.clear();
        DeleteFileA(ConfigPath().c_str());
        InitConfigDefaults();
        CPresenterConfig::SetServiceHook(nullptr);
        Config()->Load();

        window =
            std::make_unique<PlainWindow>(L"KeyboardHookTestWindow", FocusWindowProc, nullptr, WS_EX_TOPMOST,
                                          WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300});
        const HWND hWnd = window->Get();
        ASSERT_NE(nullptr, hWnd);
        SetForegroundWindow(hWnd);
        SetFocus(hWnd);
        // Injected keys go to whichever window is in front, so no test may start before this one
        // is.
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hWnd; }, 5000));
        // Lets the focus events of the new window arrive before any key.
        PumpFor(200);
        SetMainWindowHandle(hWnd);
        SetCustomKeyCaptureLabel(&label);
    }
    // Undoes the setup in an order that matters: keys up, hook released, label and window handle
    // taken back, and the window destroyed after that.
    void TearDown() override
    {
        // Injected keys count for the whole session. A test that stopped halfway would otherwise
        // leave Shift or Ctrl down for the next one.
        Send({{VK_F5, true}, {VK_LSHIFT, true}, {VK_LCONTROL, true}, {'A', true}, {'B', true}});
        PumpFor(50);
        CloseCutomFunion();
        // The label is a member of the fixture, so the program must let go of its address before
        // the fixture is destroyed.
        SetCustomKeyCaptureLabel(nullptr);
        SetMainWindowHandle(nullptr);
        window.reset();
        Config()->SetKeyCapturing(false);
        Config()->Load();
        DeleteFileA(ConfigPath().c_str());
    }

    static CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }
    std::wstring LabelText() const { return std::wstring(label.GetText()); }

    std::unique_ptr<PlainWindow> window;
    DuiLib::CLabelUI label;
};

TEST_F(KeyboardHookTest, CapturesACombinationOfRealKeysAndPassesThemOn)
{
    // Starts to collect before the hook is set, or the line checked below would be missed.
    LogLines log;
    Config()->SetCustomKeyVariant(0);
    Config()->SetCustomKey(KMB_CUSTOM_KEYBORD, false, 0);
    Config()->SetKeyCapturing(true);
    SetHookDll();
    EXPECT_TRUE(Contains(log.Take(), "SetHook DLL"));

    // Held while the capture runs: the modifiers are read as they are then. Wine sets the modifiers
    // back to the X server's (no key down) when a late focus event comes in, so they are pressed again
    // until they stay; and it keeps a key state it read for 50 ms, so the key comes a little later, as
    // typing does.
    Send({{VK_LCONTROL, false}, {VK_LSHIFT, false}});
    // Ctrl went down first, yet the label names just Shift.
    ASSERT_TRUE(PumpUntil([&] { return LabelText() == L"Shift"; }, 5000)) << WideToAnsi(LabelText());
    auto held = [] {
        // The high bit, 0x8000, tells that the key is down at this moment.
        return (GetAsyncKeyState(VK_LCONTROL) & 0x8000) && (GetAsyncKeyState(VK_LSHIFT) & 0x8000);
    };
    for (int tries = 0; tries < 5 && !held(); ++tries) {
        Send({{VK_LCONTROL, false}, {VK_LSHIFT, false}});
        PumpFor(100);
    }
    ASSERT_TRUE(held());
    PumpFor(100);
    Send({{VK_F5, false}});
    // Waits for both effects of one key press: the window received F5, and the capture added it to
    // the label.
    ASSERT_TRUE(PumpUntil([&] { return WindowGot(VK_F5) && LabelText() == L"Shift + F5"; }, 5000))
        << WideToAnsi(LabelText());
    // The captured pair is the left Shift key and F5; the Ctrl key held with them is not part of
    // it.
    EXPECT_EQ(VK_LSHIFT, Config()->GetKeybordValue1(0));
    EXPECT_EQ(VK_F5, Config()->GetKeybordValue2(0));
    Send({{VK_F5, true}, {VK_LSHIFT, true}, {VK_LCONTROL, true}});
    PumpFor(50);

    const std::vector<std::string> lines = log.Take();
    // 116 is the decimal value of VK_F5.
    EXPECT_TRUE(Contains(lines, "KeyboardProc WM_KEYDOWN :116"));
    EXPECT_TRUE(Contains(lines, "CustomKeyBoard :Shift + F5"));

    CloseCutomFunion();
    EXPECT_TRUE(Contains(log.Take(), "CloseCutomFunion() ReleaseHook DLL"));
    // With the hook released, B still reaches the window but must not change the label.
    Send({{'B', false}, {'B', true}});
    ASSERT_TRUE(PumpUntil([&] { return WindowGot('B'); }, 5000));
    PumpFor(50);
    EXPECT_EQ(L"Shift + F5", LabelText()) << "released: nothing captured any more";
}

TEST_F(KeyboardHookTest, TypingOutsideTheCaptureIsNeitherCapturedNorLogged)
{
    LogLines log;
    Config()->SetCustomKey(KMB_CUSTOM_KEYBORD, false, 0);
    Config()->SetKeyCapturing(false);
    SetHookDll();
    // Drops the lines logged while the hook was set, so the loop below sees just what the typing
    // caused.
    log.Take();
    Send({{'A', false}, {'A', true}});
    ASSERT_TRUE(PumpUntil([&] { return WindowGot('A'); }, 5000));
    // A little more time, so that a late log line or label change would still be caught.
    PumpFor(50);
    for (const std::string& line : log.Take()) {
        EXPECT_EQ(std::string::npos, line.find("KeyboardProc")) << line;
        EXPECT_EQ(std::string::npos, line.find("CustomKeyBoard")) << line;
    }
    EXPECT_EQ(L"", LabelText());
    EXPECT_EQ(-1, Config()->GetKeybordValue2(0));
}

TEST_F(KeyboardHookTest, AnyKeyHidesTheBlankScreen)
{
    UnpackedResources resources;
    // The resources must be unpacked before the thread that builds the blank screen starts.
    ASSERT_TRUE(resources.Ready());
    SetDisplayMonitors({{0, 0, 1920, 1080}});
    HANDLE thread = CreateThread(nullptr, 0, CreateBlankScreenThread, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    // The blank screen is made on its own thread, so it may not exist yet when CreateThread
    // returns.
    ASSERT_TRUE(PumpUntil([] { return CBlankScreenUI::HasShared(); }));
    auto shown = [] {
        bool value = false;
        // Asks through the shared instance's own call instead of touching the window from this
        // thread. If the function is not run, the answer stays false.
        CBlankScreenUI::InvokeSharedForTest([&](CBlankScreenUI& blank) { value = blank.IsShown(); });
        return value;
    };
    Config()->SetCustomActionDone(false);
    ShowBlankScreen();
    EXPECT_TRUE(shown());

    SetHookDll();
    Send({{'A', false}, {'A', true}});
    // The key capture was not turned on here: hiding the screen does not depend on it.
    EXPECT_TRUE(PumpUntil([&] { return !shown(); }, 5000));

    Config()->SetCustomActionDone(false);
    DeleteBlankScreen();
    // Waits for the thread to end before the display list it may use is reset.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    CloseHandle(thread);
    ResetDisplayMonitors();
}

}  // namespace
