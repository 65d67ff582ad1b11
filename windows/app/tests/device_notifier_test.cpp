// What the receiver link tells the program's windows, from a thread of its own: the main window's
// connection message and the message box's multi-device tip, each posted to the window's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "testing/FakeClock.h"
#include "testing/TestWait.h"
#include "windows/app/notices/CMessageBoxUI.h"
#include "windows/app/program/CMainDeviceNotifier.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/ui/tests/MessagePump.h"

namespace {

std::atomic<int> g_connectedMessages{0};

LRESULT CALLBACK MainStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ON_DEVICE_CONNECTED) g_connectedMessages.fetch_add(1);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Returning FALSE ends the enumeration, so the caller's HWND keeps the first window of the thread
// and is not overwritten by a later one.
BOOL CALLBACK FirstWindow(HWND window, LPARAM param)
{
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

class DeviceNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.Ready());
        clock.Install();
        thread = CreateThread(nullptr, 0, CreateModelThread, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, thread);
        // The box is made on the new thread some time after CreateThread returns. Listing that
        // thread's windows before then could find none and leave box null.
        ASSERT_TRUE(WaitUntil([&] { return notifier.HasMessageBox(); }));
        EnumThreadWindows(GetThreadId(thread), FirstWindow, reinterpret_cast<LPARAM>(&box));
        ASSERT_NE(nullptr, box);
    }

    void TearDown() override
    {
        // A test that has already ended the thread sets this to null, which skips the clean-up.
        // Otherwise the close request comes first, as the wait would run its full five seconds
        // against a thread still serving its window.
        if (thread) {
            CMessageBoxUI::CloseShared();
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
            CloseHandle(thread);
        }
    }

    RECT BoxRect() const
    {
        RECT rc{};
        GetWindowRect(box, &rc);
        return rc;
    }

    // The label's text, read on the box's own thread.
    std::wstring BoxText()
    {
        std::mutex lock;
        std::wstring text;
        std::atomic<bool> read{false};
        // The lambda runs later on the box's thread and writes to this function's locals. It sets
        // read last, so once the wait sees true the text is complete. A label that is not found
        // leaves the text empty.
        CMessageBoxUI::PostToShared([&](CMessageBoxUI& shared) {
            auto* label = shared.m_pm.FindControl(L"Messasge_Label");
            std::lock_guard<std::mutex> guard(lock);
            if (label) text = label->GetText().c_str();
            read.store(true);
        });
        EXPECT_TRUE(WaitUntil([&] { return read.load(); }));
        std::lock_guard<std::mutex> guard(lock);
        return text;
    }

    UnpackedResources resources;
    FakeClock clock;
    LogLines log;
    CMainDeviceNotifier notifier;
    HANDLE thread = nullptr;
    HWND box = nullptr;
};

TEST_F(DeviceNotifierTest, MultiDeviceTipShowsAndGoesOnTheBoxThread)
{
    // The device finder's thread.
    std::thread finder([&] { notifier.ShowMessage("tooltip", "multiDevice_tooltip", 1000); });
    finder.join();
    // Joining the finder proves only that the request was posted. The box's thread applies it
    // later, so the size is polled until it is 400 by 200.
    ASSERT_TRUE(WaitUntil([&] {
        RECT rc = BoxRect();
        return rc.right - rc.left == 400 && rc.bottom - rc.top == 200;
    }));
    const std::wstring expected = CLanguageConfig::GetString("tooltip", "multiDevice_tooltip");
    // BoxText gives an empty string when the label is missing, and an empty expected text would
    // match that.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(BoxText(), expected);

    std::thread again([&] { notifier.HideMessageBox(); });
    again.join();
    // Hiding shows as a window shrunk to 0 by 0, so the test looks at the size and not at the
    // visible flag.
    EXPECT_TRUE(WaitUntil([&] {
        RECT rc = BoxRect();
        return rc.right - rc.left == 0 && rc.bottom - rc.top == 0;
    }));
}

TEST_F(DeviceNotifierTest, NothingHappensWithoutTheWindows)
{
    CMessageBoxUI::CloseShared();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    CloseHandle(thread);
    // The handle is closed here, and the null keeps TearDown from waiting on it and closing it
    // again.
    thread = nullptr;
    EXPECT_FALSE(notifier.HasMessageBox());
    // Nothing is left to observe after these calls: the test passes when each of them returns with
    // no box and no main window to post to.
    notifier.ShowMessage("tooltip", "multiDevice_tooltip", 1000);
    notifier.HideMessageBox();

    SetMainWindowHandle(nullptr);
    notifier.PostDeviceConnected();
}

TEST_F(DeviceNotifierTest, ConnectionReachesTheMainWindow)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainStandInProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MainStandIn";
    RegisterClassW(&wc);
    HWND main =
        CreateWindowW(L"MainStandIn", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, main);
    SetMainWindowHandle(main);
    g_connectedMessages.store(0);

    std::thread commandThread([&] { notifier.PostDeviceConnected(); });
    commandThread.join();
    EXPECT_TRUE(PumpUntil([] { return g_connectedMessages.load() == 1; }));

    // The handle is cleared before the window goes, so that it never names a destroyed window.
    SetMainWindowHandle(nullptr);
    DestroyWindow(main);
}

}  // namespace
