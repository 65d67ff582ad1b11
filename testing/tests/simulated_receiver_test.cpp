/*
 * Drives the simulated receiver as a program's device code would, with Read and Write, and checks
 * the results against what the test scripted. Input reports are mostly checked through
 * KMBDecodeInputReport, so the byte layout is tested together with the protocol's decoder. The
 * threaded tests cover blocking reads and the two wait calls, and are written to pass whichever
 * thread gets there first.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "core/KMBProtocol.h"
#include "testing/SimulatedReceiver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// With the default time-out of 0 this takes only a report that is already queued. A failed read is
// recorded, and its -1 becomes a length of 0, so the decoder gets an empty span instead of a huge
// one.
DeviceInputReport ReadOne(SimulatedReceiver& receiver, int timeoutMs = 0)
{
    std::array<uint8_t, 64> buffer{};
    int n = receiver.Read(buffer, timeoutMs);
    EXPECT_GT(n, 0);
    return KMBDecodeInputReport(std::span<const uint8_t>(buffer.data(), n > 0 ? n : 0));
}

TEST(SimulatedReceiver, ScriptComesOutInOrder)
{
    SimulatedReceiver receiver;
    receiver.SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    receiver.SetBatteryAdc(0x0400);
    receiver.EmitState();
    receiver.EmitKeys(KMB_KEY_DO);
    receiver.EmitMotion(-1, 3);
    receiver.EmitKeys(0);
    receiver.SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_MOUSE);
    receiver.SetCharging(true);
    receiver.EmitOtherKeys(KMB_OTHER_KEY_RIGHT);
    receiver.SetLinkFlags(0);
    receiver.EmitState();
    receiver.EmitRaw({0x0B, 0x03});
    // Five reports from the state, key and motion calls, one from EmitOtherKeys and one raw; the
    // setters in between queue nothing.
    EXPECT_EQ(receiver.PendingReports(), 7u);

    DeviceInputReport state = ReadOne(receiver);
    EXPECT_EQ(state.isConnect, 0x03);
    EXPECT_EQ(state.keyCode, 0);
    EXPECT_DOUBLE_EQ(state.batteryVolts, 4.8);

    DeviceInputReport press = ReadOne(receiver);
    EXPECT_EQ(press.keyCode, KMB_KEY_DO);

    // Keys stay held while the remote moves.
    DeviceInputReport motion = ReadOne(receiver);
    EXPECT_EQ(motion.keyCode, KMB_KEY_DO);
    EXPECT_EQ(motion.mousePointX, -1);
    EXPECT_EQ(motion.mousePointY, 3);

    DeviceInputReport release = ReadOne(receiver);
    EXPECT_EQ(release.keyCode, 0);
    EXPECT_EQ(release.mousePointX, 0);

    // Link flags and charging were set after the release report was queued, so this is the first
    // report to carry them.
    DeviceInputReport mouse = ReadOne(receiver);
    EXPECT_EQ(KMBLinkedDeviceKind(mouse), KMB_WIRLESS_MOUSE);
    EXPECT_TRUE(mouse.charging);
    EXPECT_EQ(mouse.otherKeyEventType, KMB_OTHER_KEY_RIGHT);

    // First the report with link flags 0, then the two raw bytes, which do not decode as an input
    // report.
    EXPECT_FALSE(ReadOne(receiver).linked);
    EXPECT_FALSE(ReadOne(receiver).valid);
    EXPECT_EQ(receiver.PendingReports(), 0u);
}

TEST(SimulatedReceiver, ReportsHaveTheInputLength)
{
    SimulatedReceiverIdentity identity;
    // One more than the default of 16, to show that the length follows the identity.
    identity.inputReportLength = 17;
    SimulatedReceiver receiver(identity);
    receiver.EmitState();
    std::array<uint8_t, 64> buffer{};
    EXPECT_EQ(receiver.Read(buffer, 0), 17);

    // A smaller buffer gets the report's first bytes.
    receiver.EmitKeys(KMB_KEY_FUN);
    std::array<uint8_t, 5> small{};
    EXPECT_EQ(receiver.Read(small, 0), 5);
    // Index 4 is the key byte, the last one that fits into five bytes.
    EXPECT_EQ(small[4], KMB_KEY_FUN);
}

TEST(SimulatedReceiver, WritesAreDecodedAndVersionRequestsAnswered)
{
    SimulatedReceiver receiver;
    receiver.SetVersionAnswer(KMB_VERSION_LOW_CONFIG);
    EXPECT_EQ(
        receiver.Write(KMBLayOutReports(KMBBuildSensitivity(KMBPacketForm::Windows, 60, 100).Packet(), 33)),
        33);
    // The sensitivity command was accepted but is no version request, so no answer is waiting.
    EXPECT_EQ(receiver.PendingReports(), 0u);
    // Passed without being laid out to 33 bytes: Write returns the length it was given, here 9.
    EXPECT_EQ(receiver.Write(KMBBuildVersionRequest(KMBPacketForm::Mac).Packet()), 9);

    std::vector<SimulatedCommand> writes = receiver.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].report.size(), 33u);
    EXPECT_EQ(writes[0].command.commandCode, HID_CMD_SENSITIVITY);
    EXPECT_EQ(writes[0].command.dpi, 60);
    EXPECT_EQ(writes[1].command.commandCode, HID_CMD_VERSION);

    DeviceInputReport answer = ReadOne(receiver);
    EXPECT_TRUE(answer.versionAnswer);
    EXPECT_EQ(answer.version, KMB_VERSION_LOW_CONFIG);

    // A report that is no command is kept but not listed as one; without an answer set, none comes.
    receiver.SetVersionAnswer(std::nullopt);
    EXPECT_EQ(receiver.Write(Bytes{0x0A, 0x00, 0x00}), 3);
    EXPECT_EQ(receiver.Write(KMBBuildVersionRequest(KMBPacketForm::Mac).Packet()), 9);
    EXPECT_EQ(receiver.Writes().size(), 4u);
    // Four writes are kept: one sensitivity command, two version requests and the three-byte
    // report. Only the last is not valid, which leaves three.
    EXPECT_EQ(receiver.Commands().size(), 3u);
    EXPECT_EQ(receiver.PendingReports(), 0u);
}

TEST(SimulatedReceiver, RefusesTheNextWrites)
{
    SimulatedReceiver receiver;
    Bytes heart = KMBLayOutReports(KMBBuildMouseMode(KMBPacketForm::Windows, 0, 0).Packet(), 33);
    receiver.RefuseNextWrites(2);
    EXPECT_EQ(receiver.Write(heart), -1);
    EXPECT_EQ(receiver.Write(heart), -1);
    // The count of 2 is used up, so the third write is accepted and is the only one recorded.
    EXPECT_EQ(receiver.Write(heart), 33);
    EXPECT_EQ(receiver.RefusedWriteCount(), 2);
    EXPECT_EQ(receiver.Writes().size(), 1u);
}

TEST(SimulatedReceiver, BlockingReadWakesOnReportAndOnUnplug)
{
    SimulatedReceiver receiver;
    std::array<uint8_t, 16> buffer{};
    EXPECT_EQ(receiver.Read(buffer, 10), 0);

    int got = 0;
    // The report may be queued before or after the read begins; the read tests the queue before it
    // sleeps, so both orders work. got and buffer are looked at only after the join.
    std::thread reader([&] { got = receiver.Read(buffer, -1); });
    receiver.EmitKeys(KMB_KEY_PAGE_DOWN);
    reader.join();
    EXPECT_EQ(got, 16);
    EXPECT_EQ(buffer[4], KMB_KEY_PAGE_DOWN);

    std::thread blocked([&] { got = receiver.Read(buffer, -1); });
    receiver.Unplug();
    blocked.join();
    EXPECT_EQ(got, -1);
}

TEST(SimulatedReceiver, UnpluggedFailsUntilPluggedAgain)
{
    SimulatedReceiver receiver;
    receiver.EmitState();
    receiver.Unplug();
    std::array<uint8_t, 16> buffer{};
    // -1 tells an unplugged receiver from an empty queue, which gives 0 once it is plugged in
    // again below.
    EXPECT_EQ(receiver.Read(buffer, 0), -1);
    EXPECT_EQ(receiver.Write(KMBBuildVersionRequest(KMBPacketForm::Mac).Packet()), -1);
    receiver.EmitState();
    EXPECT_EQ(receiver.PendingReports(), 0u);
    EXPECT_TRUE(receiver.Writes().empty());

    // The reports queued before the unplug are gone.
    receiver.Plug();
    EXPECT_EQ(receiver.Read(buffer, 0), 0);
    receiver.EmitState();
    EXPECT_EQ(receiver.Read(buffer, 0), 16);
}

TEST(SimulatedReceiver, WaitsForAnotherThreadsWritesAndReads)
{
    SimulatedReceiver receiver;
    receiver.EmitState();
    receiver.EmitState();
    std::thread device([&] {
        std::array<uint8_t, 16> buffer{};
        // Two reports are queued, so the second read leaves none pending and ends the loop. The
        // time-out of 1000 ms keeps the thread from hanging if a report does not come.
        while (receiver.Read(buffer, 1000) > 0 && receiver.PendingReports() > 0) {
        }
        receiver.Write(KMBBuildMouseMode(KMBPacketForm::Mac, 1, 0).Packet());
    });
    EXPECT_TRUE(receiver.WaitUntilRead());
    EXPECT_TRUE(receiver.WaitForWrites(1));
    device.join();
    EXPECT_EQ(receiver.Commands().at(0).commandCode, HID_CMD_MOUSE_MODE);
    // One write was made and no more will come, so this wait runs its 10 ms and fails.
    EXPECT_FALSE(receiver.WaitForWrites(2, 10));
}

TEST(SimulatedReceiverIdentity, MatchesAllFour)
{
    SimulatedReceiverIdentity mouse;
    mouse.productId = KMB_PID_WIRELESS_MOUSE;
    // The full match comes first; the lines after it change product, usage page, usage and vendor
    // in turn, one at a time.
    EXPECT_TRUE(mouse.Matches(0x25A7, 0x0180, 0xFF01, 0));
    EXPECT_FALSE(mouse.Matches(0x25A7, 0x0178, 0xFF01, 0));
    EXPECT_FALSE(mouse.Matches(0x25A7, 0x0180, 0xFF00, 0));
    EXPECT_FALSE(mouse.Matches(0x25A7, 0x0180, 0xFF01, 1));
    EXPECT_FALSE(mouse.Matches(0x25A8, 0x0180, 0xFF01, 0));
}

}  // namespace
