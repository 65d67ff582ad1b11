// What the device link tests share: a controller that records the link's calls, and a fixture that
// runs the library over simulated receivers in a temporary Library folder.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "macos/device/IMainViewController.h"
#include "macos/device/tests/FakeHidApi.h"
#include "testing/FakeClock.h"
#include "testing/SimulatedReceiver.h"

class RecordingController final : public IMainViewController {
public:
    struct KeyCall {
        int keyEventType;
        int otherKeyEventType;
        int mousePointX;
        int mousePointY;
        int isConnect;
        double iLvdadc;
    };

    void keyEventType(int keyEventType, int otherKeyEventType, int mousePointX, int mousePointY,
                      int isConnect, double iLvdadc) override;
    void presenterVersion(int value) override;
    void hidOffLine() override;

    std::vector<KeyCall> KeyCalls();
    std::vector<int> Versions();
    // Whether every presenterVersion call came on the main thread.
    bool VersionsOnMainThread();
    int OffLines();
    bool WaitForKeyCalls(size_t count, uint32_t realTimeoutMs = 5000);
    bool WaitForOffLines(int count, uint32_t realTimeoutMs = 5000);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<KeyCall> keyCalls_;
    std::vector<int> versions_;
    bool versionsOnMain_ = true;
    int offLines_ = 0;
};

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SimulatedReceiver& AddReceiver(uint16_t productId, size_t inputReportLength = KMB_INPUT_REPORT_LENGTH);
    // Before Start: the library's time then moves only when the test advances it.
    void UseFakeClock();
    void Start();
    // Moves the library's clock and waits until that many sleeps have begun since: each thread it woke
    // is back asleep or off doing real-time work. The count must not hang on which woken thread runs
    // first, and a thread woken by something else (an open, a close) must not sleep meanwhile.
    bool Step(uint64_t ms, uint64_t sleepCalls);
    // Ends the library's threads and frees what it holds.
    void Stop();
    // With the fake clock: stops the library on a thread of its own while the clock lets every sleeper
    // go; -1 also when the stop did not end in time (the test fails).
    int ExitOnFakeClock();
    // After a start or stop that did not end in time.
    void LetGoOfTheLibrary();

    // Polls in real time; false on time-out.
    static bool WaitUntil(const std::function<bool()>& condition, uint32_t realTimeoutMs = 5000);

    std::string LogText();
    size_t LogCount(const std::string& text);
    bool WaitForLog(const std::string& text, size_t count = 1, uint32_t realTimeoutMs = 5000);

    std::string dir_;
    FakeHidApi hid_;
    RecordingController controller_;
    std::deque<std::unique_ptr<SimulatedReceiver>> receivers_;
    std::unique_ptr<FakeClock> clock_;
    bool started_ = false;
    // Sleeps begun on the fake clock when the start-up was through.
    uint64_t startCalls_ = 0;
};
