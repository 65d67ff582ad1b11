/*
 * Runs the device library against simulated receivers in a temporary folder and records what it
 * reports to the controller. Callbacks append to the recorder under its mutex, while the test
 * reads copies or waits for a count. A test that wants a fake clock installs it before Start and
 * then advances it itself; the timeouts of the waits run on real time. Stop ends the library
 * before the fixture takes the HID interface, the controller and the folder away.
 */
#include "macos/device/tests/DeviceTestSupport.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "core/KMBClock.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "testing/TestWait.h"

namespace {

// The provider is a plain function without a context, so it reaches the fixture's controller
// through this global.
RecordingController* g_controller = nullptr;

IMainViewController* ProvideController() { return g_controller; }

}  // namespace

void RecordingController::keyEventType(int keyEventType, int otherKeyEventType, int mousePointX,
                                       int mousePointY, int isConnect, double iLvdadc)
{
    std::lock_guard lock(mutex_);
    keyCalls_.push_back({keyEventType, otherKeyEventType, mousePointX, mousePointY, isConnect, iLvdadc});
    changed_.notify_all();
}

void RecordingController::presenterVersion(int value)
{
    std::lock_guard lock(mutex_);
    versions_.push_back(value);
    // Latches to false: one call off the main thread fails the check, whatever comes after.
    versionsOnMain_ = versionsOnMain_ && mk::MainLoop::isMainThread();
    changed_.notify_all();
}

void RecordingController::hidOffLine()
{
    std::lock_guard lock(mutex_);
    ++offLines_;
    changed_.notify_all();
}

std::vector<RecordingController::KeyCall> RecordingController::KeyCalls()
{
    std::lock_guard lock(mutex_);
    return keyCalls_;
}

std::vector<int> RecordingController::Versions()
{
    std::lock_guard lock(mutex_);
    return versions_;
}

bool RecordingController::VersionsOnMainThread()
{
    std::lock_guard lock(mutex_);
    return versionsOnMain_;
}

int RecordingController::OffLines()
{
    std::lock_guard lock(mutex_);
    return offLines_;
}

bool RecordingController::WaitForKeyCalls(size_t count, uint32_t realTimeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                             [&] { return keyCalls_.size() >= count; });
}

bool RecordingController::WaitForOffLines(int count, uint32_t realTimeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                             [&] { return offLines_ >= count; });
}

void DeviceLinkTest::SetUp()
{
    // mkdtemp writes the chosen name into this array, so it has to be writable.
    char pattern[] = "/tmp/nelva-device-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    mk::LibraryFolder::setPath(dir_);
    ASSERT_TRUE(mk::LibraryFolder::ensureDirectory(dir_ + "/Presenter"));
    KMBSetHidApi(&hid_);
    g_controller = &controller_;
    KMBSetMainViewControllerProvider(&ProvideController);
}

void DeviceLinkTest::TearDown()
{
    // Comes first, since a running library still uses hid_, controller_ and the folder.
    Stop();
    // Tests that open the receiver without starting the library.
    CloseHidManager();
    KMBSetHidApi(nullptr);
    KMBSetMainViewControllerProvider(nullptr);
    g_controller = nullptr;
    mk::LibraryFolder::setPath("");
    std::filesystem::remove_all(dir_);
}

SimulatedReceiver& DeviceLinkTest::AddReceiver(uint16_t productId, size_t inputReportLength)
{
    SimulatedReceiverIdentity identity;
    identity.productId = productId;
    identity.inputReportLength = inputReportLength;
    // Held by pointer, so the references handed out stay valid when the vector grows.
    receivers_.push_back(std::make_unique<SimulatedReceiver>(identity));
    hid_.Add(*receivers_.back());
    return *receivers_.back();
}

void DeviceLinkTest::UseFakeClock()
{
    clock_ = std::make_unique<FakeClock>();
    clock_->Install();
}

void DeviceLinkTest::Start()
{
    // Set ahead of the start, so that TearDown also stops the library after a failed check below.
    started_ = true;
    if (!clock_) {
        InitKMBControler();
        return;
    }
    // The start-up waits twice on the library's clock (the HID library's settling time, then the log
    // thread's start); the worker threads only begin after that.
    const uint64_t calls = clock_->SleepCallCount();
    // InitKMBControler sleeps on the fake clock, so it needs its own thread while this one
    // advances the time.
    KMBThread init;
    ASSERT_TRUE(init.Start("start", [](KMBThread&) { InitKMBControler(); }));
    const bool first = clock_->WaitForSleepCalls(calls + 1);
    clock_->Advance(10);
    const bool second = clock_->WaitForSleepCalls(calls + 2);
    // Sleeps up to here belong to the start-up; a test waits for startCalls_ + 1 to see the first
    // one after it.
    startCalls_ = calls + 2;
    clock_->Advance(100);
    if (!JoinWithin(init)) {
        LetGoOfTheLibrary();
        FAIL() << "the library's start did not end";
    }
    // Checked only after the join, so a missed sleep does not abandon the start thread halfway.
    ASSERT_TRUE(first && second);
}

int DeviceLinkTest::ExitOnFakeClock()
{
    // Shared with the stop thread, which may outlive this frame when it is let go.
    auto stopped = std::make_shared<std::atomic<int>>(-1);
    KMBThread stopper;
    if (!stopper.Start("stop", [stopped](KMBThread&) { stopped->store(ExitKMBControler()); })) return -1;
    clock_->ReleaseSleepers();
    if (!JoinWithin(stopper)) {
        LetGoOfTheLibrary();
        ADD_FAILURE() << "the library's stop did not end";
        return -1;
    }
    return stopped->load();
}

void DeviceLinkTest::LetGoOfTheLibrary()
{
    // The call let go may sleep on the fake clock, which must outlive it; a stop would wait for it.
    started_ = false;
    static_cast<void>(clock_.release());
}

bool DeviceLinkTest::Step(uint64_t ms, uint64_t sleepCalls)
{
    // Counted before the clock moves, or a thread that wakes and sleeps again at once could be
    // missed. Step(1000, 2) succeeds once two further sleeps have begun.
    const uint64_t calls = clock_->SleepCallCount();
    clock_->Advance(ms);
    return clock_->WaitForSleepCalls(calls + sleepCalls);
}

void DeviceLinkTest::Stop()
{
    if (!started_) return;
    started_ = false;
    // A read in progress ends at once on an unplugged receiver.
    for (auto& receiver : receivers_) receiver->Unplug();
    EXPECT_EQ(clock_ ? ExitOnFakeClock() : ExitKMBControler(), 0);
    // Freed only after the stop; already null if the stop had to be let go.
    clock_.reset();
    // Calls still queued for the main thread run now, while the controller is registered.
    mk::MainLoop::runUntilIdle();
}

std::string DeviceLinkTest::LogText()
{
    std::ifstream in(dir_ + "/Presenter/Log.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t DeviceLinkTest::LogCount(const std::string& text)
{
    const std::string log = LogText();
    size_t count = 0;
    // Steps over the whole match, so "aa" counts twice in "aaaa". The text must not be empty, or
    // the search would stay in place.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
}

bool DeviceLinkTest::WaitUntil(const std::function<bool()>& condition, uint32_t realTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
    while (!condition()) {
        // Tested after the condition, so even a timeout of 0 checks it once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool DeviceLinkTest::WaitForLog(const std::string& text, size_t count, uint32_t realTimeoutMs)
{
    return WaitUntil([&] { return LogCount(text) >= count; }, realTimeoutMs);
}
