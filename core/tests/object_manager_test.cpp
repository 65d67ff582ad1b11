/*
 * Tests command records and the manager that circulates them. A record is taken from the free
 * ones, filled, passed through a bounded first-in first-out queue to a consumer, and recycled,
 * which resets it for the next user. Ownership moves with the pointer: after a put, a failed offer
 * or a recycle, the sender must leave the record alone. The cases cover buffer growth and
 * shrinking, the limit on records, a full queue, and the full circuit between threads.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/CmdInfo.h"
#include "core/ObjectManager.h"

namespace {

// Leaves out the buffer and its size, because those depend on the size asked for and are checked
// by the callers.
void ExpectFresh(const CmdInfo& cmd)
{
    EXPECT_EQ(cmd.cmdId, 0);
    EXPECT_EQ(cmd.devType, -1);
    EXPECT_EQ(cmd.param, 0);
    EXPECT_EQ(cmd.version, "0.0.0.0");
    EXPECT_EQ(cmd.dataLen, 0);
    EXPECT_EQ(cmd.obj, nullptr);
    EXPECT_EQ(cmd.exit_tag, 0);
    EXPECT_EQ(cmd.reserve1, 0);
    EXPECT_EQ(cmd.reserve2, 0);
    EXPECT_EQ(cmd.reserve3, 0);
}

TEST(CmdInfoTest, ResetKeepsLargeEnoughBufferAndGrowsSmallOne)
{
    CmdInfo cmd;
    ASSERT_EQ(cmd.bufferSize, 1024);
    uint8_t* original = cmd.buffer.get();

    cmd.Reset(512);
    // An unchanged pointer shows that a request for 512 bytes kept the existing 1024 and did not
    // allocate.
    EXPECT_EQ(cmd.buffer.get(), original);
    EXPECT_EQ(cmd.bufferSize, 1024);

    cmd.Reset(3000);
    EXPECT_EQ(cmd.bufferSize, 3000);
    for (int i = 0; i < cmd.bufferSize; ++i) ASSERT_EQ(cmd.buffer[i], 0) << i;

    cmd.dataLen = 3000;
    cmd.Shrink();
    EXPECT_EQ(cmd.bufferSize, 1024);
    // Shrinking replaces the buffer, so the old length would describe data that is gone; it is set
    // to 0 with it.
    EXPECT_EQ(cmd.dataLen, 0);

    uint8_t* shrunk = cmd.buffer.get();
    cmd.dataLen = 10;
    cmd.Shrink();
    EXPECT_EQ(cmd.buffer.get(), shrunk);
    // At 1024 there is nothing to shrink, so the buffer and its length both stay as they are.
    EXPECT_EQ(cmd.dataLen, 10);
}

TEST(ObjectManagerTest, HandsOutCapacityPlusFourRecords)
{
    ObjectManager<CmdInfo> manager(512);
    std::set<CmdInfo*> records;
    for (int i = 0; i < 516; ++i) {
        CmdInfo* cmd = manager.newObj();
        ASSERT_NE(cmd, nullptr) << i;
        records.insert(cmd);
    }
    // A capacity of 512 plus 4 gives 516 records. The set drops duplicates, so its size also
    // proves that no record was handed out twice.
    EXPECT_EQ(records.size(), 516u);
    // With all records out, newObj returns null at once and does not wait, so callers have to
    // retry or give up.
    EXPECT_EQ(manager.newObj(), nullptr);

    CmdInfo* back = *records.begin();
    manager.recycleObj(back);
    EXPECT_EQ(manager.newObj(), back);
    EXPECT_EQ(manager.newObj(), nullptr);
}

TEST(ObjectManagerTest, RecycledRecordComesBackReset)
{
    ObjectManager<CmdInfo> manager(1);
    CmdInfo* cmd = manager.newObj(4096);
    ASSERT_NE(cmd, nullptr);
    ExpectFresh(*cmd);
    EXPECT_EQ(cmd->bufferSize, 4096);

    int payload = 7;
    cmd->cmdId = 10000;
    cmd->devType = 1;
    cmd->param = 5;
    cmd->version = "1.2.3.4";
    cmd->dataLen = 4000;
    // Points to a stack variable that the record does not own; recycling clears the pointer and
    // leaves the target alone.
    cmd->obj = &payload;
    cmd->exit_tag = 1;
    cmd->reserve1 = cmd->reserve2 = cmd->reserve3 = 9;
    manager.recycleObj(cmd);

    CmdInfo* again = manager.newObj();
    // A recycled record is used before another is created, although a capacity of 1 would allow 5
    // in all.
    ASSERT_EQ(again, cmd);
    ExpectFresh(*again);
    // The buffer of 4096 bytes does not stay with the record: a request without a size gets 1024
    // again.
    EXPECT_EQ(again->bufferSize, 1024);
}

TEST(ObjectManagerTest, CommandQueueKeepsOrderAndRejectsNull)
{
    ObjectManager<CmdInfo> manager(4);
    EXPECT_EQ(manager.putObj(nullptr), 1);
    EXPECT_EQ(manager.offerObj(nullptr), 1);
    manager.recycleObj(nullptr);

    std::vector<CmdInfo*> sent;
    for (int i = 0; i < 4; ++i) {
        CmdInfo* cmd = manager.newObj();
        cmd->cmdId = 10000 + i;
        // Even passes use offerObj and odd ones putObj, to show that both feed the same queue and
        // keep one common order.
        EXPECT_EQ(i % 2 ? manager.putObj(cmd) : manager.offerObj(cmd), 0);
        sent.push_back(cmd);
    }
    for (CmdInfo* cmd : sent) EXPECT_EQ(manager.takeObj(), cmd);
}

TEST(ObjectManagerTest, OfferOnFullQueueRecyclesAndReports)
{
    ObjectManager<CmdInfo> manager(2);
    ASSERT_EQ(manager.putObj(manager.newObj()), 0);
    ASSERT_EQ(manager.putObj(manager.newObj()), 0);

    // The queue holds 2, but 6 records may exist, so one more can be taken while the queue is
    // full.
    CmdInfo* extra = manager.newObj(2048);
    ASSERT_NE(extra, nullptr);
    testing::internal::CaptureStdout();
    // Unlike a put, an offer on a full queue returns at once with 1. The manager has then already
    // recycled the record, so the sender must not use or recycle it again.
    EXPECT_EQ(manager.offerObj(extra), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ObjectManager::offerObj() failure, because: objQueue.offer(T* obj) failed.objQueue.size=2.\n");

    // The dropped record is free again, already shrunk.
    CmdInfo* next = manager.newObj();
    EXPECT_EQ(next, extra);
    EXPECT_EQ(next->bufferSize, 1024);
}

TEST(ObjectManagerTest, RecordsCirculateBetweenThreads)
{
    constexpr int kCommands = 2000;
    ObjectManager<CmdInfo> manager(5);
    long long sum = 0;
    std::thread consumer([&] {
        for (;;) {
            CmdInfo* cmd = manager.takeObj();
            // Read before recycling, since that resets the mark and lets another thread take the
            // record.
            bool exit = cmd->exit_tag == 1;
            sum += cmd->cmdId;
            manager.recycleObj(cmd);
            if (exit) return;
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < 2; ++p) {
        producers.emplace_back([&] {
            for (int i = 1; i <= kCommands; ++i) {
                CmdInfo* cmd = nullptr;
                while (!(cmd = manager.newObj())) std::this_thread::yield();
                cmd->cmdId = i;
                manager.putObj(cmd);
            }
        });
    }
    // The exit record is queued only after both producers are done. As the queue keeps its order,
    // the consumer has then seen every command before it stops.
    for (auto& t : producers) t.join();
    CmdInfo* exit = nullptr;
    while (!(exit = manager.newObj())) std::this_thread::yield();
    exit->exit_tag = 1;
    manager.putObj(exit);
    consumer.join();

    // Each producer adds 1 to 2000, which is 2001000, so the total is 4002000. The exit record's
    // cmdId is 0 and changes nothing.
    EXPECT_EQ(sum, 2LL * kCommands * (kCommands + 1) / 2);
}

}  // namespace
