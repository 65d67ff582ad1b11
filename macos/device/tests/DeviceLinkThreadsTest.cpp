#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/KMBMemPool.h"
#include "core/KMBMemPoolTesting.h"
#include "core/KMBProtocol.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/device/tests/DeviceTestSupport.h"
#include "macos/platform/MainLoop.h"
#include "testing/TestGate.h"
#include "testing/TestWait.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Padded(Bytes bytes, size_t length)
{
    bytes.resize(length, 0);
    return bytes;
}

}  // namespace

// --- Timing on the library's clock ---
//
// Sleeps on the clock: the command sender 1000 ms per pass (and 10 ms inside each attempt to open the
// receiver), the reader 10 ms while its receiver is marked disconnected and 100 ms after an empty read;
// a read comes back empty after 1000 ms of the clock. Without a receiver the reader does not sleep: it
// waits until one is opened. Each step below names the sleeps it sets off.

TEST_F(DeviceLinkTest, HeartBeatEverySecondWithTheMouseValues)
{
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    Start();
    // The first pass sends at once, then the sender sleeps; the reader reads.
    ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
    ASSERT_TRUE(receiver.WaitForWrites(1));
    ASSERT_TRUE(hid_.WaitForReads(1));
    ASSERT_TRUE(hid_.WaitForReads(1));
    EXPECT_EQ(receiver.Writes()[0].report, Padded({0x0A, 0xB2, 0x02, 0x50, 0x00, 0x00, 0x00}, 16));

    SetMouseModel(1);
    SetMouseMute(1);
    clock_->Advance(999);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(receiver.Writes().size(), 1u);
    // Sender, and the reader's pause after its empty read.
    ASSERT_TRUE(Step(1, 2));
    ASSERT_TRUE(receiver.WaitForWrites(2));
    EXPECT_EQ(receiver.Writes()[1].report, Padded({0x0A, 0xB2, 0x02, 0x50, 0x01, 0x01, 0x00}, 16));
    // Sender; the reader reads again.
    ASSERT_TRUE(Step(1000, 1));
    ASSERT_TRUE(receiver.WaitForWrites(3));
    EXPECT_EQ(receiver.Writes().size(), 3u);
    EXPECT_TRUE(WaitForLog("InitKMBControler() call InitHidManager()!"));
    // The start's own open is logged, ahead of the start's line.
    const std::string log = LogText();
    ASSERT_NE(log.find("hid device type:1"), std::string::npos);
    EXPECT_LT(log.find("hid device type:1"), log.find("InitKMBControler() call InitHidManager()!"));
    EXPECT_EQ(controller_.OffLines(), 0);
}

TEST_F(DeviceLinkTest, WithoutReceiverReportsOffLineEverySecond)
{
    UseFakeClock();
    Start();
    // The sender inside its attempt to open; then the attempt fails and the sender sleeps.
    ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
    ASSERT_TRUE(Step(10, 1));
    EXPECT_EQ(controller_.OffLines(), 1);
    for (int second = 2; second <= 4; ++second) {
        clock_->Advance(990);
        ASSERT_TRUE(Step(10, 1));  // the sender wakes and starts an attempt
        EXPECT_EQ(controller_.OffLines(), second - 1);
        ASSERT_TRUE(Step(10, 1));
        EXPECT_EQ(controller_.OffLines(), second);
    }
    // The reader has waited all along, without a read or a sleep of its own.
    EXPECT_EQ(hid_.Reads(), 0);
    EXPECT_TRUE(WaitForLog("ThreadSendCmdFunc() Call InitHidManager() Error,irstCode = -1!"));
    EXPECT_EQ(hid_.Inits(), hid_.Exits());

    // Commands need a receiver.
    EXPECT_EQ(MouseModelSendCmdFunc(), 0);
    EXPECT_EQ(SendMotorCmdFunc(100, 50), 0);
    EXPECT_EQ(Sendgyro_spacingCmdFunc(100, 100), 0);
    EXPECT_EQ(StandByTimeSettingCmdFunc(KMB_LINKED_SLEEP_UNITS, KMB_UNLINKED_SLEEP_UNITS), 0);
    EXPECT_EQ(VersionCmdFunc(), 0);
    EXPECT_TRUE(WaitForLog("MouseModelSendCmdFunc() Call g_commandhid = NULL !"));
    EXPECT_TRUE(WaitForLog("SendMotorCmdFunc() Call g_commandhid = NULL !"));

    // A receiver plugged in now is opened by the next pass, and the reader reads it.
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_WIRELESS_MOUSE);
    ASSERT_TRUE(Step(1000, 1));
    ASSERT_TRUE(Step(10, 1));
    EXPECT_EQ(hid_.Opens(), 1);
    ASSERT_TRUE(hid_.WaitForReads(1));
    EXPECT_TRUE(WaitForLog("hid device type:2"));
    EXPECT_EQ(GetHidDeviceType(), KMB_HID_TYPE_MOUSE);
    EXPECT_EQ(controller_.OffLines(), 4);
    EXPECT_TRUE(receiver.Writes().empty());
    // Five attempts found nothing, but the log says so once, and once that the receiver came.
    EXPECT_EQ(LogCount("hid device type:0"), 1u);
    EXPECT_EQ(LogCount("ThreadSendCmdFunc() Call InitHidManager() Error,irstCode = -1!"), 1u);
    EXPECT_EQ(LogCount("hid device type:2"), 1u);
}

TEST_F(DeviceLinkTest, SixRefusedWritesCloseTheReceiverAndTheNextPassReopensIt)
{
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    Start();
    ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
    ASSERT_TRUE(receiver.WaitForWrites(1));
    ASSERT_TRUE(hid_.WaitForReads(1));

    receiver.RefuseNextWrites(6);
    // Sender, and the reader's pause after its empty read (which lets the close through).
    ASSERT_TRUE(Step(1000, 2));
    ASSERT_TRUE(hid_.WaitForCloses(1));
    EXPECT_FALSE(IsHidDeviceOpen());
    EXPECT_EQ(receiver.RefusedWriteCount(), 6);
    EXPECT_TRUE(WaitForLog("hid_Send() Call  hid_write() iSize=-1\n", 6));
    EXPECT_TRUE(WaitForLog("hid_Send() Call  hid_write() iExitCount <= 0\n"));
    EXPECT_TRUE(WaitForLog("ThreadSendCommandFunc() Call hid_SendCommod() Error,irstCode =0!"));

    // The reader finds no device and waits; the sender tries to open and succeeds.
    ASSERT_TRUE(Step(1000, 1));
    // The sender opens, then sleeps its second: only once it sleeps may the clock move on, or the
    // next heart-beat would be due a second later than this test waits for.
    ASSERT_TRUE(Step(10, 1));
    EXPECT_EQ(hid_.Opens(), 2);
    EXPECT_TRUE(IsHidDeviceOpen());
    EXPECT_EQ(controller_.OffLines(), 0);
    clock_->Advance(1000);
    ASSERT_TRUE(receiver.WaitForWrites(2));
    EXPECT_EQ(receiver.Writes()[1].command.commandCode, HID_CMD_MOUSE_MODE);
}

TEST_F(DeviceLinkTest, ReadErrorCountsAsDisconnection)
{
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    Start();
    ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
    ASSERT_TRUE(receiver.WaitForWrites(1));
    ASSERT_TRUE(hid_.WaitForReads(1));

    // The read in progress fails; the reader then waits instead of reading the dead device again.
    const uint64_t calls = clock_->SleepCallCount();
    const int reads = hid_.Reads();
    receiver.Unplug();
    ASSERT_TRUE(clock_->WaitForSleepCalls(calls + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(hid_.Reads(), reads);
    EXPECT_TRUE(WaitForLog("CMD Recv NO KambryData"));

    // The next heart-beat finds it disconnected and closes it, without a write. The reader looks
    // again every 10 ms until then; it is moved on first, so that only the sender wakes at the
    // heart-beat: woken together, the reader would sleep again or wait for a receiver depending on
    // whether the close came first.
    ASSERT_TRUE(Step(999, 1));
    ASSERT_TRUE(Step(1, 1));
    ASSERT_TRUE(hid_.WaitForCloses(1));
    EXPECT_TRUE(WaitForLog("ThreadSendCommandFunc() Call hid_SendCommod() Error,irstCode =0!"));
    EXPECT_EQ(receiver.RefusedWriteCount(), 0);

    ASSERT_TRUE(Step(1000, 1));
    ASSERT_TRUE(Step(10, 1));
    EXPECT_EQ(controller_.OffLines(), 1);

    receiver.Plug();
    ASSERT_TRUE(Step(1000, 1));
    ASSERT_TRUE(Step(10, 1));
    EXPECT_EQ(hid_.Opens(), 2);
    EXPECT_TRUE(IsHidDeviceOpen());
    EXPECT_EQ(controller_.OffLines(), 1);
}

TEST_F(DeviceLinkTest, SenderOutlivesAPoolShortage)
{
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    Start();
    ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
    ASSERT_TRUE(receiver.WaitForWrites(1));
    ASSERT_TRUE(hid_.WaitForReads(1));

    // Hold every command node (the writer frees the first heart-beat's soon after writing it), so
    // that the next one has to be made, and make that fail.
    const int commandClass = MemClassForSize(2048);
    std::vector<MemNode*> held;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (static_cast<int>(held.size()) < MemClassCreatedCount(commandClass) &&
           std::chrono::steady_clock::now() < deadline) {
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, 2048), 0);
        held.push_back(node);
    }
    ASSERT_EQ(static_cast<int>(held.size()), MemClassCreatedCount(commandClass));
    MemPoolFailNextCreation(MEM_NO_NODE);

    ASSERT_TRUE(Step(1000, 2));
    ASSERT_TRUE(WaitForLog("ThreadSendCmdFunc() Call Mem_Alloc() Error,irstCode = 2!"));
    for (MemNode* node : held) KMB_MEM_FREE(node);
    ASSERT_TRUE(Step(1000, 1));
    ASSERT_TRUE(receiver.WaitForWrites(2));
    EXPECT_EQ(receiver.Writes()[1].command.commandCode, HID_CMD_MOUSE_MODE);
}

// --- Command packets ---

TEST_F(DeviceLinkTest, EachCommandGoesOutAsOneReport)
{
    // Nine-byte reports, the shortest a receiver may declare, hold the longest packet (the packets' own
    // lengths are the protocol's, checked there).
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER, KMB_KEY_REPORT_LENGTH);
    receiver.SetVersionAnswer(std::nullopt);
    Start();
    ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
    ASSERT_TRUE(receiver.WaitForWrites(1));
    ASSERT_TRUE(hid_.WaitForReads(1));

    struct Case {
        const char* name;
        int (*send)();
        int result;
        std::vector<Bytes> reports;
    };
    const std::vector<Case> cases = {
        {"mouse mode",
         [] {
             SetMouseModel(1);
             SetMouseMute(0);
             return MouseModelSendCmdFunc();
         },
         1,
         {{0x0A, 0xB2, 0x02, 0x50, 0x01, 0x00, 0x00, 0x00, 0x00}}},
        {"motor",
         [] { return SendMotorCmdFunc(100, 50); },
         0,
         {{0x0A, 0xB2, 0x04, 0xD2, 0x64, 0x00, 0x32, 0x00, 0x00}}},
        {"sensitivity",
         [] { return Sendgyro_spacingCmdFunc(100, 20); },
         1,
         {{0x0A, 0xB2, 0x04, 0xD3, 0x64, 0x14, 0x00, 0x00, 0x00}}},
        {"standby time",
         [] { return StandByTimeSettingCmdFunc(KMB_LINKED_SLEEP_UNITS, KMB_UNLINKED_SLEEP_UNITS); },
         1,
         {{0x0A, 0xB2, 0x04, 0xD4, 0x60, 0xEA, 0xE8, 0x03, 0x00}}},
        {"version",
         [] { return VersionCmdFunc(); },
         1,
         {{0x0A, 0xB2, 0x04, 0xD5, 0x00, 0x00, 0x00, 0x00, 0x00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver.ClearWrites();
        EXPECT_EQ(c.send(), c.result);
        ASSERT_TRUE(receiver.WaitForWrites(c.reports.size()));
        std::vector<Bytes> written;
        for (const SimulatedCommand& w : receiver.Writes()) written.push_back(w.report);
        EXPECT_EQ(written, c.reports);
    }
}

// --- Stopping: senders on other threads ---

namespace {

// Keeps the report parser inside the controller until the test lets it go.
class HeldController final : public IMainViewController {
public:
    void keyEventType(int, int, int, int, int, double) override { gate.Enter(); }
    void presenterVersion(int) override {}
    void hidOffLine() override {}

    TestGate gate;
};

HeldController* g_held = nullptr;

IMainViewController* ProvideHeld() { return g_held; }

}  // namespace

// A command sent on another thread once the stop began is refused, with the code of a send without a
// receiver, however long the stop takes: it never goes on a queue or into a pool about to be freed.
TEST_F(DeviceLinkTest, CommandsAreRefusedOnceTheStopBegan)
{
    AddReceiver(KMB_PID_PRESENTER).EmitState();
    HeldController held;
    g_held = &held;
    KMBSetMainViewControllerProvider(&ProvideHeld);
    Start();
    ASSERT_TRUE(held.gate.WaitEntered());

    // The parser cannot end: the stop gives up on it and leaves the queues and the pool in place.
    EXPECT_EQ(ExitKMBControler(), -1);
    ASSERT_TRUE(IsHidDeviceOpen());
    EXPECT_EQ(VersionCmdFunc(), 0);
    EXPECT_EQ(MouseModelSendCmdFunc(), 0);
    EXPECT_EQ(Sendgyro_spacingCmdFunc(60, 100), 0);
    EXPECT_EQ(StandByTimeSettingCmdFunc(KMB_LINKED_SLEEP_UNITS, KMB_UNLINKED_SLEEP_UNITS), 0);
    EXPECT_EQ(QueueCommandPacket(KMBBuildVersionRequest(KMBPacketForm::Mac)), -1);

    held.gate.Release();
    EXPECT_EQ(ExitKMBControler(), 0);
    started_ = false;
    EXPECT_EQ(QueueCommandPacket(KMBBuildVersionRequest(KMBPacketForm::Mac)), -1);
    // A receiver opened without the library: the command still has nowhere to go.
    ASSERT_EQ(InitHidManager(), 0);
    EXPECT_EQ(VersionCmdFunc(), 0);
    KMBSetMainViewControllerProvider(nullptr);
    g_held = nullptr;
}

// Senders on other threads while the library stops and starts again: each send is queued or refused,
// and none touches what the stop freed (the sanitizer trees see to that). Real time: each stop waits
// for the command sender's pause.
TEST_F(DeviceLinkTest, SendersBesideStopsAndStarts)
{
    AddReceiver(KMB_PID_PRESENTER);
    Start();
    // The senders' own: a sender stuck in a put is let go, and must not read this frame.
    struct Senders {
        std::atomic<bool> done{false};
        std::atomic<int> queued{0};
        std::atomic<int> wrongRc{0};
    };
    auto shared = std::make_shared<Senders>();
    KMBThread senders[2];
    for (KMBThread& sender : senders) {
        ASSERT_TRUE(sender.Start("sender", [shared](KMBThread& self) {
            while (!shared->done.load() && !self.StopRequested()) {
                const int rc = QueueCommandPacket(KMBBuildVersionRequest(KMBPacketForm::Mac));
                if (rc != 0 && rc != -1) shared->wrongRc.store(rc);
                shared->queued.fetch_add(rc == 0 ? 1 : 0);
                // Paced, so the receiver's record of writes stays small.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }));
    }
    // On a thread of their own: a stop wedged by a sender holds the library's start lock for ever, so
    // no later test could start it, and the program ends here.
    auto failedStops = std::make_shared<std::atomic<int>>(0);
    KMBThread rounds;
    ASSERT_TRUE(rounds.Start("rounds", [failedStops](KMBThread&) {
        for (int round = 0; round < 3; ++round) {
            if (ExitKMBControler() != 0) failedStops->fetch_add(1);
            InitKMBControler();
        }
    }));
    if (!JoinWithin(rounds)) {
        ADD_FAILURE() << "a stop beside the senders did not end; the library is wedged, the tests end here";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    EXPECT_EQ(failedStops->load(), 0);
    shared->done.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (KMBThread& sender : senders) EXPECT_TRUE(JoinBy(sender, deadline)) << "a sender is stuck in its put";
    EXPECT_EQ(shared->wrongRc.load(), 0);
    EXPECT_GT(shared->queued.load(), 0);
}

// --- Reports: a queued report is read at once, so the clock stands still ---

TEST_F(DeviceLinkTest, ReportsReachTheControllerDecoded)
{
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    Start();
    receiver.EmitRaw({0x0A, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
    // Do held while charging, moving left and down, aux status 5, battery 0x0380.
    receiver.EmitRaw({0x0A, 0x05, 0x80, 0x03, 0x84, 0x05, 0xFF, 0x01, 0x40});
    ASSERT_TRUE(controller_.WaitForKeyCalls(2));

    const auto calls = controller_.KeyCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].keyEventType, 0);
    EXPECT_EQ(calls[0].otherKeyEventType, 0);
    EXPECT_EQ(calls[0].isConnect, 3);
    EXPECT_DOUBLE_EQ(calls[0].iLvdadc, 4.8);

    EXPECT_EQ(calls[1].keyEventType, 0x84);
    EXPECT_EQ(calls[1].otherKeyEventType, 0x40);
    EXPECT_EQ(calls[1].mousePointX, -1);
    EXPECT_EQ(calls[1].mousePointY, 1);
    EXPECT_EQ(calls[1].isConnect, 5);
    EXPECT_DOUBLE_EQ(calls[1].iLvdadc, 0x0380 / 1024.0 * 2.4 * 2);

    EXPECT_EQ(GetConnectFlag(), 1);
    EXPECT_EQ(GetBatteryVolts(), 4);
    EXPECT_EQ(GetKeyDo(), 1);
    EXPECT_EQ(GetKeyPageUp(), 0);
    EXPECT_EQ(GetKeyStatus(), 1);
    EXPECT_EQ(GetModeByte(), 5);
}

TEST_F(DeviceLinkTest, OtherReportIdsAreDropped)
{
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_WIRELESS_MOUSE);
    Start();
    receiver.EmitRaw({0x0B, 0x03, 0x00, 0x04, 0x08});
    receiver.EmitRaw({0x01, 0x05});
    // Ours, but too short for its fields.
    receiver.EmitRaw({0x0A, 0x05, 0x00, 0x04, 0x02});
    receiver.EmitRaw({0x0A, 0x05, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(controller_.WaitForKeyCalls(1));
    ASSERT_TRUE(receiver.WaitUntilRead());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto calls = controller_.KeyCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].keyEventType, 0x01);
    EXPECT_EQ(calls[0].isConnect, 5);
}

TEST_F(DeviceLinkTest, VersionAnswerGoesToTheMainQueue)
{
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    receiver.SetVersionAnswer(2);
    Start();
    receiver.EmitRaw({0x0A, 0xD5, 0x00, 0x80});
    ASSERT_TRUE(receiver.WaitUntilRead());
    ASSERT_EQ(VersionCmdFunc(), 1);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (controller_.Versions().size() < 2 && std::chrono::steady_clock::now() < deadline) {
        mk::MainLoop::runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(controller_.Versions(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(controller_.VersionsOnMainThread());
    // A version answer is no key report.
    EXPECT_TRUE(controller_.KeyCalls().empty());
}
