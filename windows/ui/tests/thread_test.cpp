#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/TestWait.h"
#include "windows/ui/UIlib.h"
#include "windows/ui/tests/TestWindow.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

namespace {

class ThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder.UseSampleSkin();
        folder.Write(L"Small.xml", "<Window size=\"120,80\"><Label name=\"text\" text=\"x\"/></Window>");
    }

    SkinFolder folder;
};

}  // namespace

TEST_F(ThreadTest, CallsFromOtherThreadsRunOnTheWindowThread)
{
    TestWindow window(L"Sample.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    auto* status = static_cast<ThreadLabel*>(window.m_pm.FindControl(L"status"));
    ASSERT_NE(status, nullptr);
    status->threads.clear();
    const DWORD uiThread = GetCurrentThreadId();

    std::atomic<bool> done{false};
    std::atomic<DWORD> invokedOn{0};
    std::atomic<DWORD> postedOn{0};
    CDuiString seenByWorker;
    DWORD workerThread = 0;
    std::thread worker([&] {
        workerThread = GetCurrentThreadId();
        status->SetText(L"from worker");
        // Synchronous: the worker reads back what it set.
        seenByWorker = status->GetText();
        status->SetAttribute(L"textcolor", L"#FF00FF00");
        window.m_pm.Invoke([&] { invokedOn = GetCurrentThreadId(); });
        window.m_pm.Post([&] { postedOn = GetCurrentThreadId(); });
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done && postedOn != 0; }));
    worker.join();

    EXPECT_EQ(seenByWorker, L"from worker");
    EXPECT_EQ(status->GetTextColor(), 0xFF00FF00u);
    EXPECT_EQ(invokedOn, uiThread);
    EXPECT_EQ(postedOn, uiThread);
    // The call entered on the worker and was carried over to the window's thread.
    ASSERT_EQ(status->threads.size(), 2u);
    EXPECT_EQ(status->threads[0], workerThread);
    EXPECT_EQ(status->threads[1], uiThread);
    DestroyWindow(window.GetHWND());
}

TEST_F(ThreadTest, ShowModalOnWorkerReturnsCloseCode)
{
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> windowThread{0};
    std::atomic<DWORD> workerId{0};
    UINT result = 0;
    TestWindow* window = new TestWindow(L"Small.xml");
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        if (window->CreateHidden()) {
            windowThread = GetWindowThreadProcessId(window->GetHWND(), nullptr);
            hwnd = window->GetHWND();
            result = window->ShowModal();
        }
        hwnd = nullptr;
        delete window;
    });
    WaitUntil([&] { return hwnd.load() != nullptr; });
    ASSERT_NE(hwnd.load(), nullptr);
    EXPECT_EQ(windowThread.load(), workerId.load());
    // The modal loop paints and answers cross-thread calls meanwhile.
    auto* text = static_cast<CLabelUI*>(window->m_pm.FindControl(L"text"));
    text->SetText(L"changed");
    EXPECT_EQ(text->GetText(), L"changed");
    EXPECT_TRUE(IsWindowVisible(hwnd));
    window->Close(42);
    worker.join();
    EXPECT_EQ(result, 42u);
}

TEST_F(ThreadTest, DeletingWindowObjectFromAnotherThreadDestroysItsWindow)
{
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<bool> loopEnded{false};
    UINT result = 7;
    auto* window = new TestWindow(L"Small.xml");
    std::thread worker([&] {
        if (window->CreateHidden()) {
            hwnd = window->GetHWND();
            result = window->ShowModal();
        }
        loopEnded = true;
    });
    WaitUntil([&] { return hwnd.load() != nullptr; });
    ASSERT_NE(hwnd.load(), nullptr);
    delete window;
    EXPECT_FALSE(IsWindow(hwnd));
    worker.join();
    EXPECT_TRUE(loopEnded);
    EXPECT_EQ(result, 0u);
}
