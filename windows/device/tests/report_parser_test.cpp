/*
 * Drives the report parser and the device manager on the test thread, with a fake clock in place
 * of waiting. A test feeds raw input reports, reads the commands this queued out of the log lines,
 * and runs them itself with Apply(), because a connect only takes effect once the manager has
 * worked off its command. Move records are then taken from the queue the parser fills and given
 * back to the pool. The later tests push commands straight to the manager and, for stopping and
 * restarting, let its own thread run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "testing/TestGate.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBDeviceHooks.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"
#include "windows/device/KMBReportParser.h"
#include "windows/device/tests/DeviceTestSupport.h"

namespace {

using Cmd = std::pair<int, int>;

// The parser on the test thread: reports go in, the device manager's queued commands are read back
// from its log lines and applied by running its step here, move records come out of the queue.
class ReportParserTest : public ::testing::Test {
protected:
    // Pool and queue manager come up before the log context, and TearDown takes them down after
    // it.
    void SetUp() override
    {
        clock_.Install();
        ASSERT_EQ(InitMemPool(), 0);
        ASSERT_EQ(CreateDataQueueMgr(), 0);
        KMBDeviceHooks hooks;
        // Pushed() learns of commands only from log lines, so the level has to let the PushCmd
        // lines through.
        hooks.logLevel = KMB_LOG_INFO;
        // With this false the parser refuses linked reports, as the refusal test below shows.
        hooks.initComplete = true;
        KMBInstallHooks(hooks);
        log_ = CreateLogContext();
    }

    void TearDown() override
    {
        // Records a test left in the queue belong to pool_ and go back before the memory pool is
        // shut down.
        while (MoveRecord* record = moveQueue_.poll(0)) {
            pool_.giveBack(record);
        }
        FreeLogContext(log_);
        TakeLogLines();
        DestroyDataQueueMgr();
        ExitMemPool();
        KMBResetHooks();
    }

    void Feed(const std::vector<uint8_t>& report) { parser_.HandleReport(&devMgr_, report); }

    // Commands queued since the last call, from "DeviceMgr::PushCmd() CmdID:%d DevType:%d begin".
    std::vector<Cmd> Pushed()
    {
        std::vector<Cmd> pushed;
        for (const std::string& line : TakeLogLines()) {
            int id = 0;
            int kind = 0;
            char tail[8] = {};
            // All three conversions and the word "begin" are required, so another line with the
            // same prefix does not count as a second command. "CmdID:3 DevType:0 begin" gives {3,
            // 0}; %7s leaves room for the terminator in tail[8].
            if (std::sscanf(line.c_str(), "DeviceMgr::PushCmd() CmdID:%d DevType:%d %7s", &id, &kind, tail) ==
                    3 &&
                std::string(tail) == "begin") {
                pushed.emplace_back(id, kind);
            }
            // Every line is kept, whether a command or not, because reading the log removes it and
            // Logged() may ask for it later.
            lines_.push_back(line);
        }
        return pushed;
    }

    // Runs the device manager's step once per queued command.
    void Apply(size_t commands)
    {
        for (size_t i = 0; i < commands; ++i) {
            devMgr_.Run();
        }
    }

    // Brings the parser to the steady state in which reports yield only moves: the first report
    // queues the connect, the second, once that is applied, the synchronisation. The records so
    // far are thrown away so that a test counts only its own. A failed ASSERT ends this helper,
    // not the test that called it.
    void ConnectAndSynchronise(uint8_t isConnect = 0x03)
    {
        Feed(InputReport(isConnect));
        std::vector<Cmd> pushed = Pushed();
        ASSERT_EQ(pushed.size(), 1u);
        Apply(1);
        Feed(InputReport(isConnect));
        ASSERT_EQ(Pushed().size(), 1u);
        Apply(1);
        TakeMoves();
    }

    // Empties the queue, oldest record first. The bytes are copied out before the record goes
    // back, since the pool may hand it out again.
    std::vector<std::vector<uint8_t>> TakeMoves()
    {
        std::vector<std::vector<uint8_t>> moves;
        while (MoveRecord* record = moveQueue_.poll(0)) {
            moves.emplace_back(record->buffer, record->buffer + record->dataLen);
            pool_.giveBack(record);
        }
        return moves;
    }

    // Searches all lines of the test so far for an exact match. It calls Pushed() to collect the
    // new ones and drops the commands found, so a test that checks commands has to call Pushed()
    // first.
    bool Logged(const std::string& text)
    {
        Pushed();
        return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
    }

    FakeClock clock_;
    KMBLogContext* log_ = nullptr;
    DeviceMgr devMgr_;
    // The capacity of 100 is what the full-queue test counts up to. Queue and pool stand before
    // parser_, which is built with their addresses and destroyed before them.
    BlockingQueue<MoveRecord> moveQueue_{100};
    MovePool pool_;
    KMBReportParser parser_{&moveQueue_, &pool_};
    std::vector<std::string> lines_;
};

TEST_F(ReportParserTest, ConnectsOnceThenSynchronisesOnceThenOnlyMoves)
{
    Feed(InputReport(0x03));
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_CONNECT_DEVICE, KMB_PRESENTER}}));
    // The report that asks for the connect yields no move itself: the manager is not connected
    // until Apply(1).
    EXPECT_TRUE(TakeMoves().empty());
    Apply(1);
    EXPECT_EQ(devMgr_.GetState(), KMB_STATE_CONNECTED);
    EXPECT_EQ(devMgr_.GetDevType(), KMB_PRESENTER);

    Feed(InputReport(0x03));
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_SYNCH_DEVICE_PARAM, KMB_PRESENTER}}));
    EXPECT_EQ(TakeMoves().size(), 1u);
    Apply(1);

    for (int i = 0; i < 3; ++i) {
        Feed(InputReport(0x03, KMB_KEY_PAGE_UP));
    }
    EXPECT_TRUE(Pushed().empty());
    EXPECT_EQ(TakeMoves().size(), 3u);
}

TEST_F(ReportParserTest, FiveSecondsWithoutReportsTimeOutAndTheNextLinkSynchronisesAgain)
{
    ConnectAndSynchronise();
    // Exactly 5000 ms is still in time; the one millisecond added below makes 5001 and times out.
    clock_.Advance(5000);
    parser_.CheckLinkTimeOut(&devMgr_);
    EXPECT_TRUE(Pushed().empty());

    clock_.Advance(1);
    parser_.CheckLinkTimeOut(&devMgr_);
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_CONNECT_TIMEOUT, KMB_PRESENTER}}));
    // Set to 1 so that the 0 checked below can only come from the time-out.
    devMgr_.SetMouseMode(1);
    Apply(1);
    EXPECT_EQ(devMgr_.GetState(), KMB_STATE_DISCONNECTED);
    EXPECT_EQ(devMgr_.GetMouseMode(), 0);
    // Not connected any more: no second time-out.
    clock_.Advance(6000);
    parser_.CheckLinkTimeOut(&devMgr_);
    EXPECT_TRUE(Pushed().empty());

    Feed(InputReport(0x03));
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_CONNECT_DEVICE, KMB_PRESENTER}}));
    Apply(1);
    Feed(InputReport(0x03));
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_SYNCH_DEVICE_PARAM, KMB_PRESENTER}}));
}

TEST_F(ReportParserTest, ReportsKeepTheLinkAlive)
{
    ConnectAndSynchronise();
    // Four steps of 3000 ms make 12000 ms, well over the limit, but no single gap between reports
    // reaches 5000.
    for (int i = 0; i < 4; ++i) {
        clock_.Advance(3000);
        Feed(InputReport(0x03));
        parser_.CheckLinkTimeOut(&devMgr_);
    }
    EXPECT_TRUE(Pushed().empty());
}

// Unlike a time-out, the unlinked report changes the state inside HandleReport, with no command
// queued, and its key press gives no move. The parser still counts the device as synchronised, so
// the next link brings a connect but no second synchronisation.
TEST_F(ReportParserTest, AnUnlinkedReportDisconnectsAtOnceAndTheNextLinkIsNotSynchronisedAgain)
{
    ConnectAndSynchronise();
    Feed(InputReport(0x00, KMB_KEY_DO));
    EXPECT_EQ(devMgr_.GetState(), KMB_STATE_DISCONNECTED);
    EXPECT_TRUE(Pushed().empty());
    EXPECT_TRUE(TakeMoves().empty());

    Feed(InputReport(0x03));
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_CONNECT_DEVICE, KMB_PRESENTER}}));
    Apply(1);
    Feed(InputReport(0x03));
    EXPECT_TRUE(Pushed().empty());
    EXPECT_EQ(TakeMoves().size(), 1u);
}

TEST_F(ReportParserTest, TheLinkFlagsDecideTheDeviceKind)
{
    ConnectAndSynchronise(0x03);
    // A mouse-kind remote on the same receiver: connect and synchronise for kind 1.
    Feed(InputReport(0x05));
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_CONNECT_DEVICE, KMB_WIRLESS_MOUSE}}));
    Apply(1);
    EXPECT_EQ(devMgr_.GetState(), KMB_STATE_CONNECTED);
    EXPECT_EQ(devMgr_.GetDevType(), KMB_WIRLESS_MOUSE);
    Feed(InputReport(0x05));
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_SYNCH_DEVICE_PARAM, KMB_WIRLESS_MOUSE}}));
    Apply(1);
    // Empties the queue so that the count of 2 at the end covers just the two reports that follow.
    TakeMoves();

    // Linked without kind bits, or not linked: the kind stays.
    Feed(InputReport(0x01));
    Feed(InputReport(0x04));
    EXPECT_TRUE(Pushed().empty());
    EXPECT_EQ(parser_.DerivedDevType(), KMB_WIRLESS_MOUSE);
    EXPECT_EQ(TakeMoves().size(), 2u);
}

TEST_F(ReportParserTest, LinkedWithoutKindBitsTakesTheKindTheProductIdGave)
{
    // Stands for the kind set from the product id. The flags 0x01 name no kind, so the connect
    // command must carry this one.
    devMgr_.SetDevType(KMB_WIRED_MOUSE);
    Feed(InputReport(0x01));
    EXPECT_EQ(Pushed(), (std::vector<Cmd>{{CMD_CONNECT_DEVICE, KMB_WIRED_MOUSE}}));
}

TEST_F(ReportParserTest, ReportsAreRefusedWhileSeveralReceiversOrALayoutChangeOrBeforeTheMainWindow)
{
    struct Case {
        bool multi;
        bool reboot;
        bool initComplete;
        const char* line;
    };
    // Each case trips one of the three conditions alone, and each expects a different line, so a
    // line kept from an earlier round cannot satisfy a later one.
    for (const Case& c :
         {Case{true, false, true,
               "ThreadRecvCmdFunc() Error g_bIsMultiDevice:1  g_bIsReboot:0 g_bIsInitComplete:1"},
          Case{false, true, true,
               "ThreadRecvCmdFunc() Error g_bIsMultiDevice:0  g_bIsReboot:1 g_bIsInitComplete:1"},
          Case{false, false, false,
               "ThreadRecvCmdFunc() Error g_bIsMultiDevice:0  g_bIsReboot:0 g_bIsInitComplete:0"}}) {
        SCOPED_TRACE(c.line);
        // Needed in every round, because the unlinked report at the end of the round before
        // disconnected the manager.
        devMgr_.SetState(KMB_STATE_CONNECTED);
        g_bIsMultiDevice.store(c.multi);
        g_bIsReboot.store(c.reboot);
        g_bIsInitComplete.store(c.initComplete);
        // The charging bit is set on purpose: GetCharging() staying 0 shows that the refusal comes
        // before the status is taken over.
        Feed(InputReport(0x03, KMB_KEY_DO | KMB_STATUS_CHARGING));
        EXPECT_TRUE(Pushed().empty());
        EXPECT_TRUE(Logged(c.line));
        EXPECT_TRUE(TakeMoves().empty());
        EXPECT_EQ(devMgr_.GetCharging(), 0);
        // An unlinked report still disconnects.
        Feed(InputReport(0x00));
        EXPECT_EQ(devMgr_.GetState(), KMB_STATE_DISCONNECTED);
    }
}

// A report the decoder refused (too short for its fields, or without its report id) is dropped: it
// neither disconnects nor costs the next valid report, whose key press arrives.
TEST_F(ReportParserTest, RefusedReportsAreDropped)
{
    ConnectAndSynchronise();
    std::vector<uint8_t> cut = InputReport(0x03, KMB_KEY_DO);
    cut.resize(4);
    std::vector<uint8_t> noId = InputReport(0x03, KMB_KEY_DO);
    // Flipping all bits gives a value that cannot equal the real report id, whatever that is.
    noId[0] ^= 0xFF;
    for (const std::vector<uint8_t>& refused : {cut, noId, std::vector<uint8_t>{}}) {
        Feed(refused);
        EXPECT_EQ(devMgr_.GetState(), KMB_STATE_CONNECTED) << refused.size();
        EXPECT_TRUE(Pushed().empty()) << refused.size();
        EXPECT_TRUE(TakeMoves().empty()) << refused.size();
    }
    Feed(InputReport(0x03, KMB_KEY_PAGE_DOWN));
    EXPECT_TRUE(Pushed().empty());
    const std::vector<std::vector<uint8_t>> moves = TakeMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0][KMB_INPUT_KEY_EVENT], KMB_KEY_PAGE_DOWN);
}

TEST_F(ReportParserTest, MoveRecordsCarryTheKeyCodeAndTheMotion)
{
    ConnectAndSynchronise();
    std::vector<uint8_t> report =
        InputReport(0x03, KMB_KEY_DO | KMB_STATUS_CHARGING, -1, 5, KMB_OTHER_KEY_RIGHT);
    report[9] = 0x99;
    Feed(report);
    EXPECT_EQ(devMgr_.GetCharging(), 1);
    std::vector<std::vector<uint8_t>> moves = TakeMoves();
    ASSERT_EQ(moves.size(), 1u);
    // The record is the report byte for byte except in two places: the high ADC byte is cleared
    // and the key byte loses its charging bit.
    std::vector<uint8_t> expected = report;
    expected[KMB_INPUT_ADC_HIGH] = 0;
    // Bit 7 stays with the device manager as the charging bit.
    expected[KMB_INPUT_KEY_EVENT] = KMB_KEY_DO;
    EXPECT_EQ(moves[0], expected);

    // The charging state follows each accepted report: one without the bit sets it back to 0.
    Feed(InputReport(0x03, 0));
    EXPECT_EQ(devMgr_.GetCharging(), 0);
}

TEST_F(ReportParserTest, AFullMoveQueueDropsTheNextRecord)
{
    ConnectAndSynchronise();
    for (int i = 0; i < 100; ++i) {
        Feed(InputReport(0x03, 0, static_cast<int8_t>(i)));
        // Takes the log lines out as they come, so that they do not pile up over a hundred
        // reports.
        Pushed();
    }
    EXPECT_EQ(moveQueue_.size(), 100);
    Feed(InputReport(0x03, 0, 101));
    EXPECT_EQ(moveQueue_.size(), 100);
    EXPECT_TRUE(Logged("------ ThreadRecvCmdFunc _MovePos_queue size:100"));
    EXPECT_TRUE(Logged("****** ThreadRecvCmdFunc offer size:100"));
    std::vector<std::vector<uint8_t>> moves = TakeMoves();
    // The newest record is the one dropped: the last in the queue has x 99 from the loop, not 101.
    EXPECT_EQ(static_cast<int8_t>(moves.back()[KMB_INPUT_POINT_X]), 99);
}

// The device manager's own step, with its log lines.
class DeviceMgrTest : public ReportParserTest {};

// A time-out without a connection leaves no "begin" line. A second connect while connected is not
// refused but replaces the kind, so the final time-out logs kind 1.
TEST_F(DeviceMgrTest, ConnectSwitchesTheKindAndTimeOutOnlyActsWhileConnected)
{
    devMgr_.PushCmd(CMD_CONNECT_TIMEOUT, KMB_PRESENTER);
    Apply(1);
    EXPECT_FALSE(Logged("ConnectTimeOut() DevType:0 begin"));

    devMgr_.PushCmd(CMD_CONNECT_DEVICE, KMB_PRESENTER);
    devMgr_.PushCmd(CMD_CONNECT_DEVICE, KMB_WIRLESS_MOUSE);
    Apply(2);
    EXPECT_EQ(devMgr_.GetState(), KMB_STATE_CONNECTED);
    EXPECT_EQ(devMgr_.GetDevType(), KMB_WIRLESS_MOUSE);

    devMgr_.PushCmd(CMD_CONNECT_TIMEOUT, KMB_WIRLESS_MOUSE);
    Apply(1);
    EXPECT_EQ(devMgr_.GetState(), KMB_STATE_DISCONNECTED);
    std::vector<std::string> expected = {"ConnectTimeOut() DevType:1 begin",
                                         "ConnectTimeOut() DevType:1 StopFunction()",
                                         "ConnectTimeOut() DevType:1 End"};
    for (const std::string& line : expected) {
        EXPECT_TRUE(Logged(line)) << line;
    }
}

TEST_F(DeviceMgrTest, AWiredMouseIsNeverSynchronised)
{
    RecordingNotifier notifier;
    KMBSetDeviceNotifier(&notifier);
    devMgr_.PushCmd(CMD_SYNCH_DEVICE_PARAM, KMB_WIRED_MOUSE);
    Apply(1);
    EXPECT_TRUE(Logged("ConnectToDevice() Error DevType:2"));
    EXPECT_EQ(notifier.connectedPosts.load(), 0);
    // The counter-check: the same command for a presenter does post, so the 0 above is not due to
    // a notifier that was never reached.
    devMgr_.PushCmd(CMD_SYNCH_DEVICE_PARAM, KMB_PRESENTER);
    Apply(1);
    EXPECT_EQ(notifier.connectedPosts.load(), 1);
    // The notifier is a local object, so it is taken out before it goes out of scope.
    KMBSetDeviceNotifier(nullptr);
}

TEST_F(DeviceMgrTest, AnExitRecordEndsTheCommandThread)
{
    devMgr_.StartThread();
    devMgr_.PushCmd(CMD_CONNECT_DEVICE, KMB_PRESENTER);
    ASSERT_TRUE(WaitUntil([&] { return devMgr_.GetState() == KMB_STATE_CONNECTED; }));
    // Raised so that the test also shows the exit line passing at the error level.
    SetLogLevel(KMB_LOG_ERROR);
    EXPECT_TRUE(devMgr_.StopThread(2000));
    EXPECT_TRUE(Logged("DeviceMgr::Run return by: (1 == cmdInfo.exit_tag)."));
    SetLogLevel(KMB_LOG_INFO);
    // Started again, it takes commands again.
    devMgr_.StartThread();
    // The connected state outlived the stop. A time-out acts only while connected, so reaching
    // DISCONNECTED proves that the restarted thread ran the command.
    devMgr_.PushCmd(CMD_CONNECT_TIMEOUT, KMB_PRESENTER);
    ASSERT_TRUE(WaitUntil([&] { return devMgr_.GetState() == KMB_STATE_DISCONNECTED; }));
    EXPECT_TRUE(devMgr_.StopThread(2000));
}

// Holds the device thread inside a synchronisation until released.
class BlockingNotifier final : public IKMBDeviceNotifier {
public:
    void PostDeviceConnected() override { gate.Enter(); }
    bool HasMessageBox() override { return false; }
    void HideMessageBox() override {}
    void ShowMessage(const char*, const char*, int) override {}

    TestGate gate;
};

TEST_F(DeviceMgrTest, StoppingAStuckThreadWithAFullQueueGivesUpInsteadOfWaiting)
{
    BlockingNotifier notifier;
    KMBSetDeviceNotifier(&notifier);
    devMgr_.StartThread();
    devMgr_.PushCmd(CMD_SYNCH_DEVICE_PARAM, KMB_PRESENTER);
    // The thread must be held inside the notifier before the queue is filled; otherwise it would
    // go on taking commands out.
    ASSERT_TRUE(notifier.gate.WaitEntered(std::chrono::seconds(5)));
    // The log queue has no reader here: these lines are dropped.
    SetLogLevel(KMB_LOG_FATAL + 1);
    for (int i = 0; i < 512; ++i) {
        devMgr_.PushCmd(0, KMB_PRESENTER);
    }

    // -1 means StopThread has not returned yet, 0 that it gave up, 1 that the thread ended.
    std::atomic<int> stopped{-1};
    // Called from a thread of its own, so that a StopThread that waits forever shows up as a
    // failed check after three seconds and does not hang the test here.
    std::thread stopper([&] { stopped.store(devMgr_.StopThread(100) ? 1 : 0); });
    const bool returned = WaitUntil([&] { return stopped.load() != -1; }, std::chrono::seconds(3));
    // Released before the join: if StopThread were still waiting for the device thread, the join
    // could not finish otherwise.
    notifier.gate.Release();
    stopper.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(stopped.load(), 0);
    // Free again, the thread works off its queue; once there is room a try ends it.
    EXPECT_TRUE(WaitUntil([&] { return devMgr_.StopThread(100); }, std::chrono::seconds(10)));
    KMBSetDeviceNotifier(nullptr);
    SetLogLevel(KMB_LOG_INFO);
}

}  // namespace
