// The launcher's threads with a hand-driven clock, a presence source in place of the receiver poll
// and the control program's stand-in in a temporary program folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBLog.h"
#include "core/KMBMemPool.h"
#include "testing/FakeClock.h"
#include "windows/app/util/TextUtils.h"
#include "windows/launcher/LauncherCore.h"
#include "windows/launcher/tests/LauncherTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Atomic because the test flips it while the poller reads it through TestPresence.
std::atomic<bool> g_receiverPresent{false};
bool TestPresence() { return g_receiverPresent.load(); }

class LauncherThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitMemPool(), 0);
        ASSERT_EQ(CreateDataQueueMgr(), 0);
        // Installed before any thread exists, so that no thread begins a sleep on the real clock.
        clock_.Install();
        g_receiverPresent = false;
        module_ = folder_.wstring(L"NelvaServer.exe");
        SetLauncherModulePath(module_);
        SetLauncherPresenceSource(&TestPresence);
        log_ = CreateLogContext(Narrow(module_).c_str());
        ASSERT_EQ(StartLogThread(log_), 0);
        SetLauncherRunning(true);
    }

    void TearDown() override
    {
        // The flag is cleared before anyone is woken; a thread woken first could still see the
        // launcher running and go back to sleep.
        SetLauncherRunning(false);
        clock_.ReleaseSleepers();
        WakeInitKMBServer();
        bool ended = true;
        for (HANDLE thread : threads_) {
            // The wait stands left of the &&, so each thread is waited for even after an earlier
            // one failed to end.
            ended = WaitForSingleObject(thread, kRealWaitMs) == WAIT_OBJECT_0 && ended;
            CloseHandle(thread);
        }
        StopStandIns();
        FreeLogContext(log_);
        SetLauncherPresenceSource(nullptr);
        SetLauncherModulePath(std::wstring());
        // A thread that did not end still holds queue and pool.
        ASSERT_TRUE(ended);
        DestroyDataQueueMgr();
        ExitMemPool();
    }

    HANDLE Start(LPTHREAD_START_ROUTINE routine)
    {
        HANDLE thread = CreateThread(nullptr, 0, routine, nullptr, 0, nullptr);
        threads_.push_back(thread);
        return thread;
    }

    // Moves the clock by ms and waits until the threads have slept again calls more times.
    void AdvanceAndSettle(uint64_t ms, uint64_t calls)
    {
        // Read before the clock moves. Read afterwards, it could already include a quick thread's
        // new sleep, and the wait would ask for one too many.
        uint64_t before = clock_.SleepCallCount();
        clock_.Advance(ms);
        ASSERT_TRUE(clock_.WaitForSleepCalls(before + calls, kRealWaitMs));
    }

    // An arrival is handled once the start-on-arrival thread has refreshed the Run key.
    void ExpectArrivalHandled()
    {
        // Proves something only when the stored value differed beforehand, which is why tests
        // write "stale" before an arrival.
        EXPECT_TRUE(
            WaitUntil([] { return ReadRunValue() == LauncherRunCommand(); }, kRealWait, kLauncherPoll));
    }

    // The log with every line the threads wrote so far; ends the log thread.
    std::string StopAndReadLog()
    {
        FreeLogContext(log_);
        // Cleared so that TearDown does not free the same context a second time.
        log_ = nullptr;
        return ReadFileText(folder_.child(L"ServerLog.log"));
    }

    // Counts starts made with the launcher's argument; one a test makes itself with "already" is
    // left out.
    int StartsSeen() { return CountContaining(StandInStarts(folder_.path()), "hideWindows"); }
    bool WaitForStarts(int count)
    {
        // A lower bound only, so tests compare StartsSeen exactly afterwards to catch a surplus
        // start.
        return WaitUntil([&] { return StartsSeen() >= count; }, kRealWait, kLauncherPoll);
    }

    FakeClock clock_;
    TempFolder folder_;
    std::wstring module_;
    KMBLogContext* log_ = nullptr;
    std::vector<HANDLE> threads_;
};

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Searching resumes one character after each match, so overlapping ones count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(LauncherThreads, ArrivalStartsTheControlProgramOnceAndNotWhileItRuns)
{
    ASSERT_TRUE(CopyStandIn(folder_.path()));
    Start(ThreadInitKMBServer);
    Start(ThreadFindHIDFunc);
    // First pass: no receiver, nothing queued.
    ASSERT_TRUE(clock_.WaitForSleepCalls(1, kRealWaitMs));

    WriteRunValue(L"stale");
    g_receiverPresent = true;
    // The poller sleeps again, and the start-on-arrival thread pauses after its first start.
    AdvanceAndSettle(1000, 2);
    ASSERT_TRUE(WaitForStarts(1));
    // Ends the pause after the start, letting the thread finish with this arrival.
    clock_.Advance(200);
    ExpectArrivalHandled();
    EXPECT_EQ(StartsSeen(), 1);

    // Unplugged and plugged again while the control program runs: nothing is started.
    g_receiverPresent = false;
    // A removal starts nothing, so the poller's sleep is the only one to wait for.
    AdvanceAndSettle(1000, 1);
    WriteRunValue(L"stale");
    g_receiverPresent = true;
    // One sleep instead of two: the control program is running, so there is no start and no pause
    // after it.
    AdvanceAndSettle(1000, 1);
    ExpectArrivalHandled();
    EXPECT_EQ(StartsSeen(), 1);

    // Once it has ended, the next arrival starts it again.
    StopStandIns();
    g_receiverPresent = false;
    AdvanceAndSettle(1000, 1);
    WriteRunValue(L"stale");
    g_receiverPresent = true;
    AdvanceAndSettle(1000, 2);
    ASSERT_TRUE(WaitForStarts(2));
    clock_.Advance(200);
    ExpectArrivalHandled();
    EXPECT_EQ(StartsSeen(), 2);

    std::string log = StopAndReadLog();
    // Equal counts of tags and line ends show that no line lacks either.
    EXPECT_EQ(Occurrences(log, "[INFO]"), Occurrences(log, "\r\n"));
    // Three arrivals and two removals were made, but only two starts, since the middle arrival met
    // a running control program.
    EXPECT_EQ(Occurrences(log, "ThreadFindHIDFunc() Adding!\r\n"), 3u);
    EXPECT_EQ(Occurrences(log, "ThreadFindHIDFunc() Removing!\r\n"), 2u);
    EXPECT_EQ(Occurrences(log, "ThreadInitKMBServer() Adding! " + Narrow(ControlProgramPath()) + "\r\n"), 3u);
    EXPECT_EQ(Occurrences(log, "ThreadInitKMBServer() Removing!\r\n"), 2u);
    EXPECT_EQ(Occurrences(log, "ThreadInitKMBServer() call  start ShellExecute..0!\r\n"), 2u);
    EXPECT_EQ(Occurrences(log, "ShellExecute..1!"), 0u);
}

TEST_F(LauncherThreads, ReceiverPluggedInBeforeStartIsReportedOnTheFirstPass)
{
    ASSERT_TRUE(CopyStandIn(folder_.path()));
    // Stored before the threads start, because the first pass may already refresh it; written
    // later, it could undo that refresh and leave ExpectArrivalHandled waiting in vain.
    WriteRunValue(L"stale");
    g_receiverPresent = true;
    Start(ThreadInitKMBServer);
    Start(ThreadFindHIDFunc);
    // The poller's first sleep and the pause after the first start.
    ASSERT_TRUE(clock_.WaitForSleepCalls(2, kRealWaitMs));
    ASSERT_TRUE(WaitForStarts(1));
    // The second attempt finds the running process.
    clock_.Advance(200);
    ExpectArrivalHandled();
    EXPECT_EQ(StartsSeen(), 1);

    std::string log = StopAndReadLog();
    EXPECT_EQ(Occurrences(log, "ThreadFindHIDFunc() Adding!\r\n"), 1u);
    EXPECT_EQ(Occurrences(log, "ThreadInitKMBServer() call  start ShellExecute..0!\r\n"), 1u);
    EXPECT_EQ(Occurrences(log, "ShellExecute..1!"), 0u);
}

TEST_F(LauncherThreads, MissingExecutableStartsNothingButRefreshesTheRunKey)
{
    Start(ThreadInitKMBServer);
    Start(ThreadFindHIDFunc);
    ASSERT_TRUE(clock_.WaitForSleepCalls(1, kRealWaitMs));
    WriteRunValue(L"stale");
    g_receiverPresent = true;
    // Without an executable there is no start and no pause, so only the poller sleeps again.
    AdvanceAndSettle(1000, 1);
    ExpectArrivalHandled();
    EXPECT_FALSE(AnyStandInRuns());

    std::string log = StopAndReadLog();
    EXPECT_EQ(Occurrences(log, "ThreadInitKMBServer() Adding! " + Narrow(ControlProgramPath())), 1u);
    // Not even a failed attempt is logged; the missing file is noticed before any start is tried.
    EXPECT_EQ(Occurrences(log, "ShellExecute"), 0u);
}

// In a folder the code page cannot name (Russian under a Western one) the arrival's line names the
// control program by a path that finds it again, not by question marks; the start itself takes the wide
// path.
TEST_F(LauncherThreads, ArrivalLineNamesTheControlProgramByAPathThatFindsIt)
{
    const fs::path program = folder_.child(L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439");
    ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
    ASSERT_TRUE(CopyStandIn(program));
    // Replaces the path from SetUp before the threads read it. The log was created with the
    // earlier path, so it stays in folder_, where StopAndReadLog looks.
    SetLauncherModulePath((program / L"NelvaServer.exe").wstring());
    g_receiverPresent = true;
    Start(ThreadInitKMBServer);
    Start(ThreadFindHIDFunc);
    ASSERT_TRUE(clock_.WaitForSleepCalls(2, kRealWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return CountContaining(StandInStarts(program), "hideWindows") == 1; },
                          kRealWait, kLauncherPoll));
    clock_.Advance(200);
    ExpectArrivalHandled();

    const std::string log = StopAndReadLog();
    const std::string tag = "ThreadInitKMBServer() Adding! ";
    const size_t at = log.find(tag);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t from = at + tag.size();
    // Cuts out what lies between the tag and the end of its line.
    const std::string logged = log.substr(from, log.find("\r\n", from) - from);
    RecordProperty("logged_path", logged);
    EXPECT_EQ(logged.find('?'), std::string::npos) << logged;
    wchar_t found[MAX_PATH] = {};
    // Returns 0 for a path that does not exist, so success shows the logged one leads to the file.
    // It also expands short names, which lets a short form compare equal to the full path.
    ASSERT_NE(GetLongPathNameW(AnsiToWide(logged).c_str(), found, MAX_PATH), 0u) << logged;
    EXPECT_EQ(std::wstring(found), ControlProgramPath()) << logged;
}

TEST_F(LauncherThreads, StartAfterThreeSecondsOnlyWhenNeeded)
{
    struct Case {
        const char* name;
        bool executable;
        bool alreadyRunning;
        bool endedMeanwhile;  // the message loop ended during the wait
        int starts;
    };
    const Case cases[] = {
        {"not running", true, false, false, 1},
        {"already running", true, true, false, 0},
        {"executable missing", false, false, false, 0},
        {"launcher ended meanwhile", true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SetLauncherModulePath(folder.wstring(L"NelvaServer.exe"));
        if (c.executable) {
            ASSERT_TRUE(CopyStandIn(folder.path()));
        }
        if (c.alreadyRunning) {
            // The argument keeps this start out of the "hideWindows" count, so the case can expect
            // 0.
            ASSERT_TRUE(StartStandIn(folder.path(), L"already"));
            ASSERT_TRUE(WaitUntil([] { return AnyStandInRuns(); }, kRealWait, kLauncherPoll));
        }
        // Taken before the thread exists, so its first sleep is sure to be counted as new.
        uint64_t before = clock_.SleepCallCount();
        HANDLE thread = CreateThread(nullptr, 0, ThreadStartApp, nullptr, 0, nullptr);
        ASSERT_TRUE(clock_.WaitForSleepCalls(before + 1, kRealWaitMs));
        // One millisecond short of the 3000, the thread must still be waiting; the 100 ms of real
        // time below let a thread that woke early show itself.
        clock_.Advance(2999);
        EXPECT_EQ(WaitForSingleObject(thread, 100), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(CountContaining(StandInStarts(folder.path()), "hideWindows"), 0);
        if (c.endedMeanwhile) {
            // Cleared while the thread sleeps, so the case passes only if the flag is looked at
            // after the wait.
            SetLauncherRunning(false);
        }
        clock_.Advance(1);
        if (c.starts > 0) {
            // The second sleep is the pause after a start. Cases without a start never reach it,
            // and waiting for it there would time out.
            ASSERT_TRUE(clock_.WaitForSleepCalls(before + 2, kRealWaitMs));
            clock_.Advance(200);
        }
        EXPECT_EQ(WaitForSingleObject(thread, kRealWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(thread);
        if (c.starts > 0) {
            EXPECT_TRUE(WaitUntil(
                [&] { return CountContaining(StandInStarts(folder.path()), "hideWindows") >= c.starts; },
                kRealWait, kLauncherPoll));
        }
        EXPECT_EQ(CountContaining(StandInStarts(folder.path()), "hideWindows"), c.starts);
        EXPECT_EQ(AnyStandInRuns(), c.starts > 0 || c.alreadyRunning);
        StopStandIns();
        SetLauncherRunning(true);
    }
}

TEST_F(LauncherThreads, PollEndsWhenNoNodeIsLeft)
{
    // Take every node of the 128-byte class.
    std::vector<MemNode*> taken;
    MemNode* node = nullptr;
    // Nodes are taken until a request fails; 100 bytes are served from the class with index 0.
    while (KMB_MEM_ALLOC(&node, 100) == 0) {
        taken.push_back(node);
    }
    // Shows that the loop stopped because the class was empty and not earlier.
    ASSERT_EQ(taken.size(), static_cast<size_t>(MemClassMaxNodes(0)));

    g_receiverPresent = true;
    HANDLE poller = Start(ThreadFindHIDFunc);
    // The poller must leave by itself: the running flag is still set and the clock has not moved.
    EXPECT_EQ(WaitForSingleObject(poller, kRealWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(GetRingQCount(GetDataQueue(kQueueHidOut)), 0u);
    // Given back only after the poller's wait, so none comes free while it looks for one, and
    // before TearDown closes the pool.
    for (MemNode* n : taken) {
        KMB_MEM_FREE(n);
    }
}

TEST_F(LauncherThreads, NotificationThreadEndsOnItsExitMessage)
{
    DWORD id = 0;
    // Created here and not through Start because posting needs the thread id; the handle still
    // joins threads_, so TearDown waits for it and closes it.
    HANDLE thread = CreateThread(nullptr, 0, ThreadDevNotifyFunc, nullptr, 0, &id);
    threads_.push_back(thread);
    // Posting fails until the thread has made its message queue.
    EXPECT_TRUE(WaitUntil([id] { return PostThreadMessageW(id, WM_LAUNCHER_EXIT, 0, 0) != FALSE; }, kRealWait,
                          kLauncherPoll));
    EXPECT_EQ(WaitForSingleObject(thread, kRealWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
