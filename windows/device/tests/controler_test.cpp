#include <gtest/gtest.h>

#include <chrono>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBThread.h"
#include "core/tests/LogTestSupport.h"
#include "testing/FakeClock.h"
#include "testing/SimulatedReceiver.h"
#include "testing/TestGate.h"
#include "windows/device/CLog.h"
#include "windows/device/KMBCommandSender.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBDeviceHooks.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/tests/DeviceTestSupport.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace {

// Hooks of the program and the receiver behind the seam, shared by the whole-library tests.
class LinkHooks {
protected:
    void InstallHooks()
    {
        TestDisplay::Reset();
        KMBDeviceHooks hooks;
        hooks.hidSeam = &seam_;
        hooks.settings = &settings_;
        hooks.notifier = &notifier_;
        hooks.displayQuery = &TestDisplay::Query;
        hooks.functionMgr = &functionMgr_;
        hooks.presenterService = &service_;
        // Lines are dropped at once: the log thread only runs when time moves.
        hooks.logLevel = KMB_LOG_FATAL + 1;
        hooks.initComplete = true;
        KMBInstallHooks(hooks);
    }

    void RemoveHooks() { KMBResetHooks(); }

    SimulatedReceiver receiver_;
    SimulatedHidSeam seam_{receiver_};
    TestSettings settings_;
    RecordingNotifier notifier_;
    RecordingFunctionMgr functionMgr_;
    RecordingPresenterService service_;
};

// The whole library over the simulated receiver. Time moves only when a test says so; the report
// road itself needs no time.
class LinkTest : public ::testing::Test, protected LinkHooks {
protected:
    void SetUp() override
    {
        clock_.Install();
        InstallHooks();
        RunWithClock(clock_, [] { InitKMBControler(); });
    }

    void TearDown() override
    {
        clock_.ReleaseSleepers();
        ExitKMBControler();
        RemoveHooks();
    }

    std::vector<SimulatedCommand> Written(uint8_t commandCode)
    {
        std::vector<SimulatedCommand> found;
        for (const SimulatedCommand& write : receiver_.Writes()) {
            if (write.command.valid && write.command.commandCode == commandCode) {
                found.push_back(write);
            }
        }
        return found;
    }

    std::vector<SimulatedCommand> WrittenBesidesHeartBeats()
    {
        std::vector<SimulatedCommand> found;
        for (const SimulatedCommand& write : receiver_.Writes()) {
            if (!write.command.valid || write.command.commandCode != HID_CMD_MOUSE_MODE) {
                found.push_back(write);
            }
        }
        return found;
    }

    void ConnectAndSynchronise()
    {
        const size_t sensitivityBefore = Written(HID_CMD_SENSITIVITY).size();
        receiver_.EmitState();
        ASSERT_TRUE(WaitUntil([] { return Devices()->GetState() == KMB_STATE_CONNECTED; }));
        receiver_.EmitState();
        ASSERT_TRUE(WaitUntil([&] { return Written(HID_CMD_SENSITIVITY).size() > sensitivityBefore; }));
    }

    // Everything the link had to do is done and it waits for time or the receiver.
    void WaitIdle()
    {
        ASSERT_TRUE(WaitUntil([] { return KMBLinkIdle(); })) << KMBLinkActivityText();
    }

    // One pass of the device finder, with all it set off.
    void FinderPass()
    {
        WaitIdle();
        const int before = seam_.EnumerateCalls();
        clock_.Advance(1000);
        WaitIdle();
        ASSERT_GT(seam_.EnumerateCalls(), before);
    }

    FakeClock clock_;
};

TEST_F(LinkTest, StartOpensTheReceiverAndBindsTheServices)
{
    EXPECT_TRUE(GetCommandHid());
    EXPECT_EQ(Devices()->GetDevType(), KMB_PRESENTER);
    EXPECT_EQ(settings_.loadIsUsedCalls.load(), 1);
    EXPECT_EQ(functionMgr_.bound.load(), Devices());
    EXPECT_EQ(functionMgr_.createCalls.load(), 1);
    EXPECT_EQ(service_.boundFunctionMgr.load(), &functionMgr_);
    EXPECT_EQ(service_.boundDeviceMgr.load(), Devices());
    EXPECT_EQ(KMBLibraryThreadCount(), 6);
}

TEST_F(LinkTest, AConnectedPresenterGetsItsSleepTimesAndSensitivityByteExact)
{
    settings_.mouseDPI.store(50);
    receiver_.ClearWrites();
    ConnectAndSynchronise();

    std::vector<SimulatedCommand> writes = WrittenBesidesHeartBeats();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].report, OutputReport({0x0A, 0xB2, 0x04, 0xD4, 0x60, 0xEA, 0xE8, 0x03}, 33));
    EXPECT_EQ(writes[1].report, OutputReport({0x0A, 0xB2, 0x04, 0xD3, 60, 100}, 33));
    EXPECT_EQ(notifier_.connectedPosts.load(), 1);
}

TEST_F(LinkTest, AWirelessMouseGetsItsSensitivityOnly)
{
    receiver_.SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_MOUSE);
    receiver_.ClearWrites();
    ConnectAndSynchronise();
    EXPECT_EQ(Devices()->GetDevType(), KMB_WIRLESS_MOUSE);
    std::vector<SimulatedCommand> writes = WrittenBesidesHeartBeats();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].report, OutputReport({0x0A, 0xB2, 0x04, 0xD3, 2 * 80 + 80, 20}, 33));
}

TEST_F(LinkTest, FiveSecondsWithoutReportsDisconnectAndTheNextReportsSynchroniseAgain)
{
    ConnectAndSynchronise();
    Devices()->SetMouseMode(1);
    receiver_.ClearWrites();

    clock_.Advance(5001);
    ASSERT_TRUE(WaitUntil([] { return Devices()->GetState() == KMB_STATE_DISCONNECTED; }));
    EXPECT_EQ(Devices()->GetMouseMode(), 0);

    ConnectAndSynchronise();
    std::vector<SimulatedCommand> writes = WrittenBesidesHeartBeats();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].command.commandCode, HID_CMD_STANDBY_TIME);
    EXPECT_EQ(writes[1].command.commandCode, HID_CMD_SENSITIVITY);
    EXPECT_EQ(notifier_.connectedPosts.load(), 2);
}

TEST_F(LinkTest, KeysAndMotionReachTheKeyStateMachine)
{
    ConnectAndSynchronise();
    ASSERT_TRUE(service_.WaitForCalls(1));
    service_.Clear();

    receiver_.SetCharging(true);
    receiver_.EmitKeys(KMB_KEY_DO);
    receiver_.EmitMotion(5, -3);
    receiver_.EmitMotion(-128, 127);
    receiver_.EmitKeys(0);
    ASSERT_TRUE(service_.WaitForCalls(4));
    EXPECT_EQ(service_.Calls(), (std::vector<KeyCall>{{false, KMB_KEY_DO, 0, 0, 0},
                                                      {false, KMB_KEY_DO, 0, 5, -3},
                                                      {false, KMB_KEY_DO, 0, -128, 127},
                                                      {false, 0, 0, 0, 0}}));
    EXPECT_EQ(Devices()->GetCharging(), 1);

    // The same receiver now linked to a wireless mouse.
    receiver_.SetCharging(false);
    receiver_.SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_MOUSE);
    receiver_.EmitState();
    ASSERT_TRUE(WaitUntil([] { return Devices()->GetDevType() == KMB_WIRLESS_MOUSE; }));
    service_.Clear();
    receiver_.EmitOtherKeys(KMB_OTHER_KEY_ACCESSORY1);
    receiver_.EmitMotion(2, 3);
    ASSERT_TRUE(service_.WaitForCalls(2));
    EXPECT_EQ(service_.Calls(), (std::vector<KeyCall>{{true, 0, KMB_OTHER_KEY_ACCESSORY1, 0, 0},
                                                      {true, 0, KMB_OTHER_KEY_ACCESSORY1, 2, 3}}));
    EXPECT_EQ(Devices()->GetCharging(), 0);
}

TEST_F(LinkTest, HeartBeatsComeEverySecondAndAtOnceAfterAModeChange)
{
    // Time moved while the library started, so more than one beat may have gone out by now.
    ASSERT_TRUE(WaitUntil([&] { return !Written(HID_CMD_MOUSE_MODE).empty(); }));
    WaitIdle();
    receiver_.ClearWrites();
    // A beat queued by the function manager counts as the last one.
    SendHeartCommand(0, 0);
    ASSERT_TRUE(WaitUntil([&] { return Written(HID_CMD_MOUSE_MODE).size() == 1; }));
    WaitIdle();
    receiver_.ClearWrites();

    clock_.Advance(990);
    WaitIdle();
    EXPECT_TRUE(Written(HID_CMD_MOUSE_MODE).empty());
    clock_.Advance(10);
    ASSERT_TRUE(WaitUntil([&] { return Written(HID_CMD_MOUSE_MODE).size() == 1; }))
        << KMBLinkActivityText() << " sleepers " << clock_.SleeperCount();
    EXPECT_EQ(Written(HID_CMD_MOUSE_MODE)[0].report, OutputReport({0x0A, 0xB2, 0x02, 0x50, 0, 0}, 33));

    // At once after a mode change, without time moving, with the heart-ban flag the function manager
    // set.
    Devices()->SetHeartBan(1);
    Devices()->SetMouseMode(1);
    ASSERT_TRUE(WaitUntil([&] { return Written(HID_CMD_MOUSE_MODE).size() == 2; }));
    EXPECT_EQ(Written(HID_CMD_MOUSE_MODE)[1].report, OutputReport({0x0A, 0xB2, 0x02, 0x50, 1, 1}, 33));
}

TEST_F(LinkTest, SeveralReceiversShowTheTipOnceAndStopTheLinkUntilOneIsLeft)
{
    ConnectAndSynchronise();
    seam_.SetInterfaceCount(8);
    FinderPass();
    ASSERT_TRUE(WaitUntil([] { return g_bIsMultiDevice.load(); }));
    EXPECT_EQ(notifier_.showCalls.load(), 1);
    EXPECT_EQ(notifier_.LastMessage(), "tooltip/multiDevice_tooltip/1000");
    EXPECT_TRUE(GetCommandHid());

    // Neither heart-beats nor reports while the flag is set; the tip is not shown again.
    receiver_.ClearWrites();
    service_.Clear();
    FinderPass();
    receiver_.EmitKeys(KMB_KEY_DO);
    ASSERT_TRUE(receiver_.WaitUntilRead());
    WaitIdle();
    EXPECT_TRUE(Written(HID_CMD_MOUSE_MODE).empty());
    EXPECT_TRUE(service_.Calls().empty());
    EXPECT_EQ(notifier_.showCalls.load(), 1);

    seam_.SetInterfaceCount(1);
    FinderPass();
    ASSERT_TRUE(WaitUntil([] { return !g_bIsMultiDevice.load(); }));
    EXPECT_GE(notifier_.hideCalls.load(), 1);
    clock_.Advance(1000);
    ASSERT_TRUE(WaitUntil([&] { return !Written(HID_CMD_MOUSE_MODE).empty(); }));

    seam_.SetInterfaceCount(8);
    FinderPass();
    ASSERT_TRUE(WaitUntil([&] { return notifier_.showCalls.load() == 2; }));

    // Without a message-box window nothing changes.
    seam_.SetInterfaceCount(1);
    FinderPass();
    ASSERT_TRUE(WaitUntil([] { return !g_bIsMultiDevice.load(); }));
    notifier_.hasMessageBox.store(false);
    seam_.SetInterfaceCount(8);
    FinderPass();
    EXPECT_FALSE(g_bIsMultiDevice.load());
    EXPECT_EQ(notifier_.showCalls.load(), 2);
}

TEST_F(LinkTest, AMonitorChangeStopsTheFunctionAndIgnoresReportsForOnePass)
{
    ConnectAndSynchronise();
    ASSERT_TRUE(service_.WaitForCalls(1));
    TestDisplay::monitors.store(2);
    TestDisplay::width.store(3840);
    FinderPass();
    ASSERT_TRUE(WaitUntil([] { return g_bIsReboot.load(); }));
    EXPECT_EQ(functionMgr_.stopCalls.load(), 1);
    EXPECT_EQ(functionMgr_.lastForce.load(), 1);
    EXPECT_EQ(settings_.monitorCount.load(), 2);

    service_.Clear();
    receiver_.EmitKeys(KMB_KEY_PAGE_UP);
    ASSERT_TRUE(receiver_.WaitUntilRead());
    WaitIdle();
    EXPECT_TRUE(service_.Calls().empty());

    FinderPass();
    ASSERT_TRUE(WaitUntil([] { return !g_bIsReboot.load(); }));
    EXPECT_EQ(functionMgr_.stopCalls.load(), 1);
    receiver_.EmitKeys(KMB_KEY_PAGE_UP);
    ASSERT_TRUE(service_.WaitForCalls(1));
}

TEST_F(LinkTest, AnUnpluggedReceiverIsOpenedAgainByTheFinder)
{
    receiver_.Unplug();
    // A write under way when the receiver went keeps trying after each pause: time moves until it has
    // given up too.
    ASSERT_TRUE(WaitUntil([&] {
        if (!GetCommandHid() && KMBLinkIdle()) return true;
        clock_.Advance(100);
        return false;
    })) << KMBLinkActivityText();
    receiver_.Plug();
    receiver_.SetIdentity(SimulatedReceiverIdentity{KMB_VENDOR_ID, KMB_PID_WIRELESS_MOUSE});
    FinderPass();
    ASSERT_TRUE(WaitUntil([] { return static_cast<bool>(GetCommandHid()); }));
    EXPECT_EQ(Devices()->GetDevType(), KMB_WIRLESS_MOUSE);
    EXPECT_EQ(settings_.deviceVariant.load(), -1);
    EXPECT_EQ(GetCurrentPid(), KMB_PID_WIRELESS_MOUSE);
}

// Started with no receiver at all.
class NoReceiverTest : public LinkTest {
protected:
    void SetUp() override
    {
        receiver_.Unplug();
        LinkTest::SetUp();
    }
};

TEST_F(NoReceiverTest, SendersReportFailureAndNothingIsQueued)
{
    EXPECT_FALSE(GetCommandHid());
    EXPECT_EQ(SendMotorCmdFunc(1000, 2), 0);
    EXPECT_FALSE(SendTimeOutCmdFunc(KMB_LINKED_SLEEP_MS, KMB_UNLINKED_SLEEP_MS));
    EXPECT_EQ(SendSensitivityCmdFunc(60, 100), 0);
    EXPECT_EQ(GetRingQCount(GetDataQueue(kQueueHidOut)), 0u);
    // No heart-beat either.
    clock_.Advance(1000);
    WaitIdle();
    EXPECT_EQ(GetRingQCount(GetDataQueue(kQueueHidOut)), 0u);
}

// With no receiver the heart-beat waits for the finder to open one instead of looking every tenth of a
// second: a second of idle time wakes the link's threads a few times, not ten; the receiver the finder
// opens gets its beat without time moving on.
TEST_F(NoReceiverTest, TheHeartBeatWaitsForTheFinderWithoutWaking)
{
    WaitIdle();
    const uint64_t sleepsBefore = clock_.SleepCallCount();
    for (int step = 0; step < 10; ++step) {
        clock_.Advance(100);
        WaitIdle();
    }
    EXPECT_LE(clock_.SleepCallCount() - sleepsBefore, 4u) << "threads woke while nothing was there";

    receiver_.Plug();
    WaitIdle();
    clock_.Advance(1000);  // the finder's pass opens the receiver
    ASSERT_TRUE(WaitUntil([] { return static_cast<bool>(GetCommandHid()); }));
    ASSERT_TRUE(WaitUntil([&] { return Written(HID_CMD_MOUSE_MODE).size() == 1; })) << KMBLinkActivityText();
    WaitIdle();
}

TEST_F(LinkTest, SendersQueueTheirPacketsWhileAReceiverIsOpen)
{
    settings_.deviceVariant.store(-1);
    receiver_.ClearWrites();
    EXPECT_EQ(SendMotorCmdFunc(1000, 2), 1);
    ASSERT_TRUE(WaitUntil([&] { return !Written(HID_CMD_MOTOR).empty(); }));
    EXPECT_EQ(Written(HID_CMD_MOTOR)[0].report, OutputReport({0x0A, 0xB2, 0x04, 0xD2, 0x64, 0x00, 0x32}, 33));
}

// Start and stop in real time: the threads' waits are real, so stopping must cut them short.
class ShutdownTest : public ::testing::Test, protected LinkHooks {
protected:
    void SetUp() override { InstallHooks(); }
    void TearDown() override
    {
        ExitKMBControler();
        RemoveHooks();
    }
};

TEST_F(ShutdownTest, ExitJoinsEveryThreadFreesTheQueuesAndRunsOnce)
{
    InitKMBControler();
    // Connected, with the reader waiting in a read and the finder and heart-beat in their pauses.
    receiver_.EmitState();
    ASSERT_TRUE(WaitUntil([] { return Devices()->GetState() == KMB_STATE_CONNECTED; }));
    ASSERT_EQ(KMBLibraryThreadCount(), 6);
    ASSERT_NE(GetDataQueue(kQueueHidOut), nullptr);

    auto start = std::chrono::steady_clock::now();
    ExitKMBControler();
    auto firstMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_LT(firstMs, 2000);
    EXPECT_EQ(KMBLibraryThreadCount(), 0);
    EXPECT_EQ(GetDataQueue(kQueueHidOut), nullptr);
    EXPECT_EQ(GetDataQueue(kQueueLog), nullptr);
    EXPECT_FALSE(GetCommandHid());
    EXPECT_EQ(KMBThread::NotStoppedCount(), 0);
    // The receiver's handles closed with the last holder.
    EXPECT_EQ(seam_.ClosedHandles(), seam_.OpenedHandles());

    start = std::chrono::steady_clock::now();
    ExitKMBControler();
    auto secondMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_LT(secondMs, 100);

    // Callers on other threads find the library gone.
    EXPECT_EQ(WriteLog(KMB_LOG_FATAL, "after exit"), 0);
    SendHeartCommand(0, 0);
    EXPECT_EQ(SendSensitivityCmdFunc(60, 100), 0);
}

TEST_F(ShutdownTest, ExitDoesNotWaitForAFullQueueOrABlockedWrite)
{
    InitKMBControler();
    // Every write is refused: the writer sits in its retries while packets pile up.
    receiver_.RefuseNextWrites(1000000);
    for (int i = 0; i < 50; ++i) {
        SendHeartCommand(0, 0);
    }
    auto start = std::chrono::steady_clock::now();
    ExitKMBControler();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count();
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(KMBLibraryThreadCount(), 0);
    EXPECT_EQ(GetDataQueue(kQueueHidOut), nullptr);
}

// Between the link's stop and the log's the queues and the pool are still there: a command sent then,
// on a thread that had not seen the stop, is refused and queues nothing; after the log's stop too.
TEST_F(ShutdownTest, ACommandSentOnceTheLinkStoppedIsRefused)
{
    InitKMBControler();
    receiver_.EmitState();
    ASSERT_TRUE(WaitUntil([] { return Devices()->GetState() == KMB_STATE_CONNECTED; }));

    ExitKMBLink();
    ASSERT_NE(GetDataQueue(kQueueHidOut), nullptr);
    SendHeartCommand(0, 0);
    EXPECT_EQ(SendSensitivityCmdFunc(60, 100), 0);
    EXPECT_EQ(GetRingQCount(GetDataQueue(kQueueHidOut)), 0u);

    ExitKMBLog();
    EXPECT_EQ(GetDataQueue(kQueueHidOut), nullptr);
    SendHeartCommand(0, 0);
    EXPECT_EQ(SendMotorCmdFunc(1000, 2), 0);
}

// Holds the move dispatcher inside the key state machine until released.
class StuckPresenterService final : public IPresenterService {
public:
    void Bind(IFunctionMgr*, DeviceMgr*) override {}
    void DealWithPresenterKeyValue(int, int, int) override { gate.Enter(); }
    void DealWithMouseKeyValue(int, int, int, int) override {}

    TestGate gate;
};

TEST_F(ShutdownTest, AThreadThatWillNotStopIsLetGoCountedAndKeepsWhatItUses)
{
    StuckPresenterService stuck;
    ServiceManager::GetInstance()->SetPresenterService(&stuck);
    const int notStoppedBefore = KMBThread::NotStoppedCount();
    InitKMBControler();
    receiver_.EmitState();
    ASSERT_TRUE(WaitUntil([] { return Devices()->GetState() == KMB_STATE_CONNECTED; }));
    receiver_.EmitKeys(KMB_KEY_DO);
    ASSERT_TRUE(stuck.gate.WaitEntered());

    ExitKMBControler();
    EXPECT_EQ(KMBThread::NotStoppedCount(), notStoppedBefore + 1);
    // Still counted: what it calls into must not go yet.
    EXPECT_EQ(KMBLibraryThreadCount(), 1);
    // Queues and pool stay with the thread rather than being freed under it.
    EXPECT_NE(GetDataQueue(kQueueHidOut), nullptr);

    stuck.gate.Release();
    ASSERT_TRUE(WaitUntil([&] { return KMBThread::NotStoppedCount() == notStoppedBefore; }));
    EXPECT_EQ(KMBLibraryThreadCount(), 0);
    // Nothing uses them any more.
    DestroyDataQueueMgr();
    ExitMemPool();
}

// The link stops first and the log writer last: what a shutdown logs after the link is in the file.
TEST_F(ShutdownTest, TheLogWriterOutlivesTheLink)
{
    TempFolder folder;
    const std::string file = (folder.path() / "run.log").string();
    ASSERT_TRUE(CLog::GetInstance()->Open(file.c_str(), false));
    InitKMBControler();
    SetLogLevel(KMB_LOG_INFO);

    ExitKMBLink();
    EXPECT_EQ(KMBLibraryThreadCount(), 0);
    WriteLog(KMB_LOG_INFO, "after the link");
    ExitKMBLog();
    EXPECT_EQ(WriteLog(KMB_LOG_INFO, "after the log"), 0);
    EXPECT_EQ(GetDataQueue(kQueueLog), nullptr);
    CLog::GetInstance()->Close();
    SetLogLevel(KMB_LOG_FATAL + 1);

    const std::string text = ReadWholeFile(file);
    const size_t linkStop = text.find("ExitKMBControler() Statr");
    const size_t after = text.find("after the link");
    ASSERT_NE(linkStop, std::string::npos) << text;
    ASSERT_NE(after, std::string::npos) << text;
    EXPECT_LT(linkStop, after);
    EXPECT_EQ(text.find("after the log"), std::string::npos);
}

}  // namespace
