/*
 * Runs the HID link functions against a simulated receiver, with a fake clock in place of real
 * pauses. The base fixture installs a seam through the device hooks, so InitHidManager,
 * GetCommandHid and hid_SendCommod work on simulated collections and handles. The first tests call
 * these functions on the test's own thread and check which device opens, which report lengths are
 * accepted and how packets are split, padded and retried. The derived fixture also runs
 * ThreadRecvCommandFunc on a second thread, which moves incoming reports from the receiver to a
 * data queue. That thread shares the command device, the clock and the queue with the test, so
 * tear-down has to stop it before freeing anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "testing/FakeClock.h"
#include "testing/SimulatedReceiver.h"
#include "windows/device/KMBDeviceHooks.h"
#include "windows/device/KMBHidThreadManager.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/tests/DeviceTestSupport.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace {

// The receiver behind the seam; no library threads run, so pauses pass on a self-advancing clock.
class HidLinkTest : public ::testing::Test {
protected:
    // The hooks keep a plain pointer to seam_, so they may stay installed only while this fixture
    // exists. The clock goes in first so that whatever runs through the hooks already sees fake
    // time.
    void SetUp() override
    {
        clock_.Install();
        KMBDeviceHooks hooks;
        hooks.hidSeam = &seam_;
        KMBInstallHooks(hooks);
    }

    void TearDown() override { KMBResetHooks(); }

    // Changes what the receiver reports about itself. Call it before InitHidManager, because the
    // tests read the lengths and product id from the device that call opens.
    void UseIdentity(uint16_t productId, size_t outputLength = 33)
    {
        SimulatedReceiverIdentity identity;
        identity.productId = productId;
        identity.outputReportLength = outputLength;
        receiver_.SetIdentity(identity);
    }

    // Declaration order matters: seam_ is built from receiver_, so receiver_ must be constructed
    // before it and destroyed after it.
    FakeClock clock_{FakeClock::Mode::AutoAdvance};
    SimulatedReceiver receiver_;
    SimulatedHidSeam seam_{receiver_};
};

TEST_F(HidLinkTest, InitHidManagerTakesTheDeviceKindFromTheFirstProductIdThatOpens)
{
    struct Case {
        uint16_t productId;
        int kind;
    };
    for (const Case& c :
         {Case{KMB_PID_PRESENTER, KMB_PRESENTER}, Case{KMB_PID_WIRELESS_MOUSE, KMB_WIRLESS_MOUSE},
          Case{KMB_PID_WIRED_MOUSE, KMB_WIRED_MOUSE}}) {
        SCOPED_TRACE(c.productId);
        UseIdentity(c.productId);
        // Clears the kind left by the previous pass, so the check below can only succeed if
        // InitHidManager sets it.
        Devices()->SetDevType(-1);
        ASSERT_EQ(InitHidManager(), 0);
        KMBHidDevicePtr device = GetCommandHid();
        ASSERT_TRUE(device);
        EXPECT_EQ(GetCurrentPid(), c.productId);
        EXPECT_EQ(Devices()->GetDevType(), c.kind);
        EXPECT_EQ(device->inputReportLength, 16u);
        EXPECT_EQ(device->outputReportLength, 33u);
        // Drops the link so that the next product id starts without an open device.
        SetCommandHid(nullptr);
    }
}

// A collection with a foreign vendor id stays present, so the search has something to reject. The
// three enumerations are one per product id, and the current id is left at the last one tried, the
// wired mouse. The count is read before FindNEWRuloDevice is called, so it covers InitHidManager
// alone.
TEST_F(HidLinkTest, WithoutAReceiverEveryProductIdIsTriedAndNothingOpens)
{
    KMBHidCollection wineMouse;
    wineMouse.path = L"\\\\?\\hid#wine_mouse";
    wineMouse.vendorId = 0x845E;
    wineMouse.productId = 0x0001;
    wineMouse.usagePage = 1;
    wineMouse.usage = 2;
    seam_.AddForeignCollection(wineMouse);
    receiver_.Unplug();

    EXPECT_EQ(InitHidManager(), -1);
    EXPECT_FALSE(GetCommandHid());
    EXPECT_EQ(GetCurrentPid(), KMB_PID_WIRED_MOUSE);
    EXPECT_EQ(seam_.EnumerateCalls(), 3);
    EXPECT_EQ(seam_.OpenedHandles(), 0);
    EXPECT_EQ(FindNEWRuloDevice(), 0);
}

// A collection whose reports cannot hold a key report, or do not fit the nodes, is refused with its log
// line before anything is opened: no device record, no link, and the library reports that none opened.
TEST_F(HidLinkTest, ReportLengthsThatCannotCarryAKeyReportOrDoNotFitTheNodesAreRefused)
{
    ASSERT_EQ(InitMemPool(), 0);
    ASSERT_EQ(CreateDataQueueMgr(), 0);
    KMBLogContext* log = CreateLogContext();
    struct Case {
        uint32_t input;
        uint32_t output;
        const char* refusal;  // null: opens
    };
    // The cases sit on both sides of each limit. An input length of 8 is refused and 9 opens;
    // kReadNodeSize and kCommandNodeSize open, and one more than either is refused. The expected
    // text for kReadNodeSize + 1 names 1025, so the read node holds 1024 bytes.
    for (const Case& c : {Case{1, 33, "OpenHidDevice() Report too short InputLength:1 OutputLength:33"},
                          Case{8, 33, "OpenHidDevice() Report too short InputLength:8 OutputLength:33"},
                          Case{9, 33, nullptr}, Case{kReadNodeSize, kCommandNodeSize, nullptr},
                          Case{kReadNodeSize + 1, 33, "OpenHidDevice() Report too long InputLength:1025"},
                          Case{16, kCommandNodeSize + 1, "OpenHidDevice() Report too long InputLength:16"}}) {
        SCOPED_TRACE(testing::Message() << c.input << "/" << c.output);
        const bool opens = c.refusal == nullptr;
        seam_.SetDeclaredLengths(c.input, c.output);
        Devices()->SetDevType(-1);
        TakeLogLines();
        // The handle count keeps growing over the passes, so only an increase since this point
        // shows that the current case opened something.
        const int opened = seam_.OpenedHandles();
        EXPECT_EQ(InitHidManager(), opens ? 0 : -1);
        EXPECT_EQ(static_cast<bool>(GetCommandHid()), opens);
        EXPECT_EQ(seam_.OpenedHandles() > opened, opens);
        EXPECT_EQ(Devices()->GetDevType(), opens ? KMB_PRESENTER : -1);
        const std::vector<std::string> lines = TakeLogLines();
        auto said = [&lines](const std::string& part) {
            return std::any_of(lines.begin(), lines.end(), [&part](const std::string& line) {
                return line.find(part) != std::string::npos;
            });
        };
        if (opens) {
            EXPECT_TRUE(said("InitHidManager Successful Presenter"));
            EXPECT_FALSE(said("OpenHidDevice() Report too"));
        } else {
            // Only the receiver's own product id matches: refused once.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&c](const std::string& line) { return line.find(c.refusal) == 0; }),
                      1);
            EXPECT_TRUE(said("InitHidManager() Error"));
        }
        SetCommandHid(nullptr);
    }
    // Undone in the reverse order of the set-up: the remaining log lines are taken while the
    // queues exist, and the pool goes last because queued nodes come from it.
    FreeLogContext(log);
    TakeLogLines();
    DestroyDataQueueMgr();
    ExitMemPool();
}

// Three interfaces of one receiver count as three. The added collection has the right vendor id
// but an unsupported product id, so it must not raise the count to four.
TEST_F(HidLinkTest, FindNEWRuloDeviceCountsEveryInterfaceOfASupportedProduct)
{
    seam_.SetInterfaceCount(3);
    KMBHidCollection otherProduct;
    otherProduct.path = L"\\\\?\\hid#other";
    otherProduct.vendorId = KMB_VENDOR_ID;
    otherProduct.productId = 0x0199;
    seam_.AddForeignCollection(otherProduct);
    EXPECT_EQ(FindNEWRuloDevice(), 3);
    EXPECT_TRUE(IsSupportedPid(KMB_PID_WIRED_MOUSE));
    EXPECT_FALSE(IsSupportedPid(0x0199));
}

// A packet is cut into as many reports as it needs and the last one is filled with zeros. For
// example, 40 bytes with a report length of 33 go out as two reports, 66 bytes in all, the last 26
// of them zero. No report id is added in front: the packet's first byte already is the id.
TEST_F(HidLinkTest, PacketsGoOutAsWholeReportsStartingAtTheReportId)
{
    struct Case {
        size_t packetLength;
        size_t reportLength;
        size_t reports;
    };
    for (const Case& c : {Case{16, 33, 1}, Case{8, 33, 1}, Case{16, 8, 2}, Case{40, 33, 2}}) {
        SCOPED_TRACE(testing::Message() << c.packetLength << " in " << c.reportLength);
        UseIdentity(KMB_PID_PRESENTER, c.reportLength);
        ASSERT_EQ(InitHidManager(), 0);
        receiver_.ClearWrites();
        std::vector<uint8_t> packet(c.packetLength);
        // Counting from 1 keeps every packet byte nonzero, so data cannot be mistaken for the zero
        // padding.
        for (size_t i = 0; i < packet.size(); ++i) {
            packet[i] = static_cast<uint8_t>(i + 1);
        }
        packet[0] = KMB_REPORT_ID;

        // The return value is the packet's length, not the padded number of bytes sent: 16, even
        // when 33 go out.
        EXPECT_EQ(hid_SendCommod(packet.data(), static_cast<int>(packet.size())),
                  static_cast<int>(c.packetLength));
        std::vector<SimulatedCommand> writes = receiver_.Writes();
        ASSERT_EQ(writes.size(), c.reports);
        std::vector<uint8_t> sent;
        for (const SimulatedCommand& write : writes) {
            ASSERT_EQ(write.report.size(), c.reportLength);
            sent.insert(sent.end(), write.report.begin(), write.report.end());
        }
        std::vector<uint8_t> expected = packet;
        expected.resize(c.reports * c.reportLength, 0);
        EXPECT_EQ(sent, expected);
        SetCommandHid(nullptr);
    }
}

// The 31st failure ends the attempt without another pause, hence 30 pauses and not 31. Giving up
// also clears the command device, so the second call fails at once for lack of one.
TEST_F(HidLinkTest, ThirtyOneRefusedWritesDropThePacketAndTheDevice)
{
    ASSERT_EQ(InitHidManager(), 0);
    const uint8_t packet[16] = {0x0A, 0xB2, 0x02, 0x50};
    const uint64_t start = clock_.NowMs();
    receiver_.RefuseNextWrites(31);

    EXPECT_EQ(hid_SendCommod(packet, sizeof(packet)), -1);
    EXPECT_EQ(receiver_.RefusedWriteCount(), 31);
    EXPECT_TRUE(receiver_.Writes().empty());
    // 100 ms after each of the first 30 failures.
    EXPECT_EQ(clock_.NowMs() - start, 3000u);
    EXPECT_FALSE(GetCommandHid());
    EXPECT_EQ(hid_SendCommod(packet, sizeof(packet)), -1);
}

// Thirty refusals are still survived, as the 31st attempt succeeds. The two packets together meet
// 60, so a failure count carried over from the first would drop the device during the second.
TEST_F(HidLinkTest, EachPacketCountsItsOwnFailures)
{
    ASSERT_EQ(InitHidManager(), 0);
    const uint8_t packet[16] = {0x0A, 0xB2, 0x02, 0x50};
    receiver_.RefuseNextWrites(30);
    EXPECT_EQ(hid_SendCommod(packet, sizeof(packet)), 16);
    receiver_.RefuseNextWrites(30);
    EXPECT_EQ(hid_SendCommod(packet, sizeof(packet)), 16);
    EXPECT_EQ(receiver_.RefusedWriteCount(), 60);
    EXPECT_EQ(receiver_.Writes().size(), 2u);
    EXPECT_TRUE(GetCommandHid());
}

// The reader thread alone over data queue 3, with the library's running flag set by hand.
class HidReaderTest : public HidLinkTest {
protected:
    // In blocking mode a pause in the reader lasts until the test advances the clock. The device,
    // the queue and the running flag must all be ready before the thread starts, since it uses
    // them straight away.
    void SetUp() override
    {
        HidLinkTest::SetUp();
        clock_.SetMode(FakeClock::Mode::Blocking);
        ASSERT_EQ(InitMemPool(), 0);
        ASSERT_EQ(CreateDataQueueMgr(), 0);
        ASSERT_EQ(InitHidManager(), 0);
        handle_.queue = GetDataQueue(kQueueHidIn);
        KMBSetRunning(true);
        reader_ = std::thread([this] { ThreadRecvCommandFunc(&handle_); });
    }

    // The order matters. The flag is cleared first so the reader does not carry on, then Cancel
    // ends a pending read and ReleaseSleepers ends a pause; otherwise join could wait forever.
    // Only after the join are leftover nodes returned to the pool and the queues and pool
    // destroyed.
    void TearDown() override
    {
        KMBSetRunning(false);
        if (KMBHidDevicePtr device = GetCommandHid()) {
            device->Cancel();
        }
        clock_.ReleaseSleepers();
        reader_.join();
        for (;;) {
            void* item = nullptr;
            uint32_t count = 0;
            if (DeRingQ(handle_.queue, &item, 1, &count) != 0 || count == 0) break;
            KMB_MEM_FREE(static_cast<MemNode*>(item));
        }
        DestroyDataQueueMgr();
        ExitMemPool();
        HidLinkTest::TearDown();
    }

    // The reader gets the address of this handle, so it must stay valid until the thread has been
    // joined.
    KMBQueueHandle handle_;
    std::thread reader_;
};

// Three reports carry other ids, one of them a single byte long. The last foreign report follows
// ours, which shows that the filter still works after a report has been accepted.
TEST_F(HidReaderTest, OnlyReportsWithOurReportIdReachTheParserQueue)
{
    receiver_.EmitRaw({0x0B, 0x03, 0x00, 0x04, 0x04});
    receiver_.EmitRaw({0x00});
    std::vector<uint8_t> ours = InputReport(0x03, KMB_KEY_DO);
    receiver_.EmitRaw(ours);
    receiver_.EmitRaw({0x01, 0x03});
    ASSERT_TRUE(receiver_.WaitUntilRead());
    // The reader's fifth read begins once it has dealt with all four reports.
    ASSERT_TRUE(WaitUntil([&] { return seam_.ReadCalls() >= 5; }));
    ASSERT_EQ(GetRingQCount(handle_.queue), 1u);

    void* item = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(DeRingQ(handle_.queue, &item, 1, &count), 0);
    auto* node = static_cast<MemNode*>(item);
    ASSERT_EQ(node->data_len, 16);
    EXPECT_EQ(std::vector<uint8_t>(node->data, node->data + 16), ours);
    // Taking a node off the queue makes the test responsible for giving it back to the pool.
    KMB_MEM_FREE(node);
}

TEST_F(HidReaderTest, AVanishedReceiverIsReopenedOrGivenUp)
{
    // Holding the old device keeps its object alive, so a new device cannot have the same address
    // and the comparison below is meaningful.
    KMBHidDevicePtr first = GetCommandHid();
    // An empty read with the receiver still there: the reader opens it again and reads on.
    first->Cancel();
    // The clock moves only when the test moves it, so each poll adds 100 ms to let a pause before
    // the reopen run out.
    ASSERT_TRUE(WaitUntil([&] {
        clock_.Advance(100);
        return GetCommandHid() && GetCommandHid() != first;
    }));
    receiver_.EmitState();
    ASSERT_TRUE(WaitUntil([&] { return GetRingQCount(handle_.queue) == 1; }));

    // Unplugged: the reopen fails and the receiver is dropped.
    KMBHidDevicePtr second = GetCommandHid();
    receiver_.Unplug();
    ASSERT_TRUE(WaitUntil([&] {
        clock_.Advance(100);
        return !GetCommandHid();
    }));
    // The test's own copy makes it possible to inspect the device after the link has let go of it;
    // its read handle must be closed by then.
    EXPECT_EQ(second->readHandle.load(), KMB_INVALID_HID_HANDLE);
}

}  // namespace
