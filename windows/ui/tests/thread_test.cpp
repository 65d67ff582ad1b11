/*
 * Checks what happens when controls and windows are used from a thread other than the window's
 * own. Changes such as SetText or Add are queued until the window's thread pumps messages, reads
 * return an empty result and are reported, and the two Invoke calls wait for that thread. Mostly
 * the test thread owns the window and a worker makes the calls; the two modal tests turn this
 * round, with the worker running ShowModal. The order of join and pump matters throughout, since
 * it decides which queued changes have been applied when a check runs.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "testing/TestWait.h"
#include "windows/ui/UIlib.h"
#include "windows/ui/tests/TestWindow.h"
#include "windows/ui/tests/ThreadRuleCheck.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

// Every test of this program breaks the thread rule only where it means to.
const bool kThreadRuleChecked = FailOnThreadRule();

namespace {

class ThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder.UseSampleSkin();
        // Small.xml, with its single label, serves the two modal tests.
        folder.Write(L"Small.xml", "<Window size=\"120,80\"><Label name=\"text\" text=\"x\"/></Window>");
    }

    SkinFolder folder;
};

// Notes when it is deleted, to see who owns a control handed over from another thread.
class CountedLabel : public CLabelUI {
public:
    // Keeps only the pointer, so the counter must stay alive until the label is deleted. It is
    // atomic because the deletion may happen on another thread than the one reading it.
    explicit CountedLabel(std::atomic<int>* deleted) : m_deleted(deleted) {}
    ~CountedLabel() override { ++*m_deleted; }

private:
    std::atomic<int>* m_deleted;
};

}  // namespace

TEST_F(ThreadTest, ChangesFromOtherThreadsArePostedToTheWindowThread)
{
    TestWindow window(L"Sample.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    auto* status = static_cast<ThreadLabel*>(window.m_pm.FindControl(L"status"));
    auto* tabs = static_cast<CTabLayoutUI*>(window.m_pm.FindControl(L"tabs"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(tabs, nullptr);
    // Drops what was recorded while the skin was built, so the sizes below count this test's calls
    // alone: one entry after the worker's call, two once it has run again on the window's thread.
    status->threads.clear();
    const DWORD uiThread = GetCurrentThreadId();

    std::atomic<bool> done{false};
    std::atomic<DWORD> postedOn{0};
    std::atomic<bool> returnedBeforeRun{false};
    DWORD workerThread = 0;
    std::thread worker([&] {
        workerThread = GetCurrentThreadId();
        status->SetText(L"from worker");
        status->SetAttribute(L"textcolor", L"#FF00FF00");
        // Returns at once: nothing ran on the window's thread yet, which is not pumping.
        returnedBeforeRun = status->threads.size() == 1;
        // True means that the request was queued, not that the tab has changed; GetCurSel is
        // checked after pumping.
        EXPECT_TRUE(tabs->SelectItem(0)) << "queued";
        // Posted last, so once postedOn is set the changes queued before it have been applied too.
        window.m_pm.Post([&] { postedOn = GetCurrentThreadId(); });
        done = true;
    });
    // Joining before any pumping keeps the whole queue waiting, which is why the text is still
    // "idle" below. It also makes the plain variable workerThread readable here.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(returnedBeforeRun);
    EXPECT_EQ(status->GetText(), L"idle") << "nothing changed before the window's thread ran its messages";
    ASSERT_TRUE(PumpUntil([&] { return postedOn != 0; }));

    // Applied in the order they were posted.
    EXPECT_EQ(status->GetText(), L"from worker");
    EXPECT_EQ(status->GetTextColor(), 0xFF00FF00u);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(postedOn, uiThread);
    // The call entered on the worker and ran again on the window's thread.
    ASSERT_EQ(status->threads.size(), 2u);
    EXPECT_EQ(status->threads[0], workerThread);
    EXPECT_EQ(status->threads[1], uiThread);
    DestroyWindow(window.GetHWND());
}

TEST_F(ThreadTest, PostedWorkIsDroppedWhenItsWindowOrControlWentFirst)
{
    TestWindow window(L"Sample.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    auto* body = static_cast<CContainerUI*>(window.m_pm.FindControl(L"body"));
    auto* status = window.m_pm.FindControl(L"status");
    auto* title = window.m_pm.FindControl(L"title");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(status, nullptr);
    // Taken while the window exists, because it is used again after the window is destroyed.
    const CWindowLink link = window.m_pm.GetLink();

    // The control goes while its change waits in the queue.
    std::thread([&] { status->SetText(L"too late"); }).join();
    // The worker has been joined, so its SetText is already queued when the control is removed.
    ASSERT_TRUE(body->Remove(status));
    std::atomic<bool> ran{false};
    // A marker queued behind the stale change: when ran is set, that change has had its turn and
    // was passed over.
    std::thread([&] { link.Post([&] { ran = true; }); }).join();
    ASSERT_TRUE(PumpUntil([&] { return ran.load(); }));
    EXPECT_EQ(window.m_pm.FindControl(L"status"), nullptr);

    // The window goes while a change waits; afterwards nothing is posted at all.
    std::atomic<int> deleted{0};
    std::thread([&] {
        title->SetText(L"too late");
        EXPECT_TRUE(body->Add(new CountedLabel(&deleted))) << "queued";
    }).join();
    // Two changes are waiting at this point, a new text for title and a label to be added. Pumping
    // afterwards gives anything left over a chance to run wrongly.
    DestroyWindow(window.GetHWND());
    PumpFor(20);
    // Reading title here relies on the controls outliving the window handle for as long as the
    // TestWindow object is in scope.
    EXPECT_EQ(title->GetText(), L"Title");
    EXPECT_EQ(deleted, 1) << "a control handed over to a window that went is deleted";
    EXPECT_FALSE(link.IsAlive());
    // Starts as true, so that false can only come from Post refusing the work.
    bool posted = true;
    std::thread([&] {
        posted = link.Post([] { ADD_FAILURE() << "ran for a window that is gone"; });
        title->SetText(L"later still");
    }).join();
    EXPECT_FALSE(posted);
    PumpFor(20);
    EXPECT_EQ(title->GetText(), L"Title");
}

TEST_F(ThreadTest, ControlAddedFromAWorkerJoinsTheWindow)
{
    TestWindow window(L"Sample.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    auto* body = static_cast<CContainerUI*>(window.m_pm.FindControl(L"body"));
    ASSERT_NE(body, nullptr);
    const int before = body->GetCount();
    std::atomic<int> deleted{0};
    std::thread([&] {
        auto* label = new CountedLabel(&deleted);
        label->SetName(L"added");
        body->Add(label);
        // An index the container refuses: the control is deleted rather than lost.
        body->AddAt(new CountedLabel(&deleted), 1000);
    }).join();
    // The refused label belongs to the later of the two requests, so its deletion shows that the
    // earlier Add has been handled as well. The count then grows by one, not two.
    ASSERT_TRUE(PumpUntil([&] { return deleted.load() == 1; }));
    EXPECT_EQ(body->GetCount(), before + 1);
    EXPECT_NE(window.m_pm.FindControl(L"added"), nullptr);
    DestroyWindow(window.GetHWND());
}

TEST_F(ThreadTest, SynchronousCallsOffTheWindowThreadAreReported)
{
    TestWindow window(L"Sample.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    auto* status = window.m_pm.FindControl(L"status");
    ASSERT_NE(status, nullptr);
    // While this is in scope, breaks of the rule are collected here instead of failing the test.
    ThreadRuleRecorder recorder;

    // Both variables start with values that a refused read would not give, so the checks prove
    // they were overwritten.
    CDuiString read = L"unset";
    CControlUI* found = status;
    std::thread([&] {
        read = status->GetText();
        found = window.m_pm.FindControl(L"status");
    }).join();
    EXPECT_EQ(read, L"") << "a read off the window's thread waits for nobody and gives nothing";
    EXPECT_EQ(found, nullptr);
    // Take also empties the list, which is why the last Take of this test can expect nothing.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"control read off its window's thread",
                                                         "FindControl off the window's thread"}));

    // The calls named for tests and start-up wait, and are not reported.
    std::atomic<bool> done{false};
    CDuiString seen;
    std::thread worker([&] {
        window.m_pm.InvokeForTest([&] { seen = status->GetText(); });
        window.m_pm.InvokeForStartup([&] { status->SetText(L"started"); });
        done = true;
    });
    // Pump first, join second: both Invoke calls wait for this thread to run its messages, so
    // joining first would block forever. seen is "idle" because the read comes before the change
    // to "started".
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(seen, L"idle");
    EXPECT_EQ(status->GetText(), L"started");
    // On the window's own thread everything is allowed.
    EXPECT_EQ(window.m_pm.FindControl(L"status"), status);
    EXPECT_TRUE(recorder.Take().empty());
    DestroyWindow(window.GetHWND());
}

TEST_F(ThreadTest, ABreakOfTheRuleFailsTheRunningTest)
{
    TestWindow window(L"Sample.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    CControlUI* status = window.m_pm.FindControl(L"status");
    ASSERT_NE(status, nullptr);
    // The failure is raised on the worker, so the variant that watches all threads is needed. The
    // join is inside the statement, so the report arrives before the macro stops collecting.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([&] { status->GetText(); }).join(),
                                           "UI thread rule broken: control read off its window's thread");
    DestroyWindow(window.GetHWND());
}

TEST_F(ThreadTest, ShowModalOnWorkerReturnsCloseCode)
{
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> windowThread{0};
    std::atomic<DWORD> workerId{0};
    UINT result = 0;
    // The object is made here, but its window belongs to the worker, which calls CreateHidden and
    // later deletes the object.
    TestWindow* window = new TestWindow(L"Small.xml");
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        if (window->CreateHidden()) {
            windowThread = GetWindowThreadProcessId(window->GetHWND(), nullptr);
            // Set after windowThread, since a non-null hwnd tells the test thread that it may read
            // on.
            hwnd = window->GetHWND();
            result = window->ShowModal();
        }
        hwnd = nullptr;
        delete window;
    });
    WaitUntil([&] { return hwnd.load() != nullptr; });
    ASSERT_NE(hwnd.load(), nullptr);
    EXPECT_EQ(windowThread.load(), workerId.load());
    // The modal loop paints and runs what other threads post meanwhile.
    CLabelUI* text = nullptr;
    // hwnd is published before ShowModal starts, so the loop may not be running yet; the call
    // waits until it is. A direct FindControl from this thread would return null.
    ASSERT_TRUE(window->m_pm.InvokeForTest(
        [&] { text = static_cast<CLabelUI*>(window->m_pm.FindControl(L"text")); }));
    ASSERT_NE(text, nullptr);
    text->SetText(L"changed");
    // SetText was only queued, so the text is polled. Each read goes through InvokeForTest,
    // because a direct GetText here would give nothing and be reported.
    EXPECT_TRUE(WaitUntil([&] {
        CDuiString seen;
        window->m_pm.InvokeForTest([&] { seen = text->GetText(); });
        return seen == L"changed";
    }));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // After this call the object must not be touched here: the worker deletes it once ShowModal
    // has returned 42.
    window->Close(42);
    worker.join();
    EXPECT_EQ(result, 42u);
}

TEST_F(ThreadTest, DeletingWindowObjectFromAnotherThreadDestroysItsWindowAndIsReported)
{
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<bool> loopEnded{false};
    // Starts at 7 so that the 0 expected below must have come from ShowModal.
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
    ThreadRuleRecorder recorder;
    delete window;
    // Windows lets only the creating thread destroy a window, so the delete has to get that done
    // on the worker and wait for it; the handle must be dead as soon as delete returns.
    EXPECT_FALSE(IsWindow(hwnd));
    // Returns only if losing the window ended the modal loop.
    worker.join();
    EXPECT_TRUE(loopEnded);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"window object deleted off its window's thread"});
}
