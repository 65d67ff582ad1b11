/*
 * Checks the numbered data queues and the way pool nodes pass through them. The fixture builds
 * pool and queues afresh for each test. The tests look at capacities and tags, at destroying and
 * creating the set again, and at EmptyRQ, which drains a queue and frees its nodes into the pool.
 * The last test runs the whole path with many threads: allocate, fill, queue, take in batches,
 * free. A node has one holder at a time, and whoever takes it from a queue must free it or queue
 * it again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBMemPoolTesting.h"

namespace {

class DataQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitMemPool(), 0);
        ASSERT_EQ(CreateDataQueueMgr(), 0);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: a test may leave nodes in a queue, and those belong to the pool.
        DestroyDataQueueMgr();
        ExitMemPool();
    }
};

TEST_F(DataQueueTest, QueuesHaveTheirCapacitiesAndIndexTags)
{
    // Entry i is the capacity of queue i. A queue added without an entry is compared with 0, and
    // having fewer queues than entries does not compile.
    const uint32_t capacities[kDataQueueCount] = {128,  8,   128, 128, 128, 128, 128, 128, 128, 128, 128,
                                                  1024, 128, 128, 4,   4,   128, 128, 128, 128, 128, 4096};
    for (int i = 0; i < kDataQueueCount; ++i) {
        SCOPED_TRACE(i);
        RingQ* queue = GetDataQueue(i);
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(DataQueueCapacity(i), capacities[i]);
        EXPECT_EQ(queue->capacity, capacities[i]);
        EXPECT_EQ(queue->tag, i);
        EXPECT_EQ(GetRingQCount(queue), 0u);
    }
    // The nearest index outside on either side yields null.
    EXPECT_EQ(GetDataQueue(-1), nullptr);
    EXPECT_EQ(GetDataQueue(kDataQueueCount), nullptr);
}

TEST_F(DataQueueTest, DestroyClearsEverySlotAndCreateWorksAgain)
{
    ASSERT_EQ(DestroyDataQueueMgr(), 0);
    for (int i = 0; i < kDataQueueCount; ++i) {
        EXPECT_EQ(GetDataQueue(i), nullptr) << i;
    }
    ASSERT_EQ(CreateDataQueueMgr(), 0);
    for (int i = 0; i < kDataQueueCount; ++i) {
        EXPECT_NE(GetDataQueue(i), nullptr) << i;
    }
}

TEST_F(DataQueueTest, EmptyRQReturnsEveryNodeToThePool)
{
    RingQ* queue = GetDataQueue(kQueueLog);
    std::vector<MemNode*> nodes;
    for (int i = 0; i < 5; ++i) {
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, 64), MEM_OK);
        ASSERT_EQ(EnRingQWait(queue, node), 0);
        nodes.push_back(node);
    }
    EXPECT_EQ(EmptyRQ(queue), 0);
    EXPECT_EQ(GetRingQCount(queue), 0u);
    for (MemNode* node : nodes) {
        // Reading a freed node works here because the pool keeps it for reuse until ExitMemPool.
        EXPECT_EQ(node->in_pool, 1);
    }
    // All five come back from the free queue: no new node is created.
    for (int i = 0; i < 5; ++i) {
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, 64), MEM_OK);
    }
    // Requests of 64 bytes fall in class 0. Had EmptyRQ lost the nodes, the second five would be
    // new and the count 10.
    EXPECT_EQ(MemClassCreatedCount(0), 5);
}

TEST_F(DataQueueTest, EmptyRQStopsAtANullItem)
{
    RingQ* queue = GetDataQueue(1);
    MemNode* node = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&node, 64), MEM_OK);
    ASSERT_EQ(EnRingQWait(queue, node), 0);
    // The ring accepts a null item, unlike BlockingQueue, which ignores it.
    ASSERT_EQ(EnRingQWait(queue, nullptr), 0);
    MemNode* after = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&after, 64), MEM_OK);
    ASSERT_EQ(EnRingQWait(queue, after), 0);

    EXPECT_EQ(EmptyRQ(queue), -1);
    EXPECT_EQ(node->in_pool, 1);
    EXPECT_EQ(after->in_pool, 0);
    // Three were queued; node was freed and the null taken out, so only after is left, still owned
    // by the queue.
    EXPECT_EQ(GetRingQCount(queue), 1u);
}

// The library's own traffic pattern: producers take pooled nodes and queue them with waiting, the
// consumers take batches with a time limit, free what they take and end on a stop node.
TEST_F(DataQueueTest, PooledNodesTravelThroughADataQueueExactlyOnce)
{
    constexpr int kProducers = 4;
    constexpr int kConsumers = 3;
    constexpr int kPerProducer = 10000;
    constexpr int kTotal = kProducers * kPerProducer;
    RingQ* queue = GetDataQueue(kQueueHidOut);
    std::vector<std::atomic<int>> seen(kTotal);
    std::atomic<int> allocFailures{0};

    std::vector<std::thread> consumers;
    for (int c = 0; c < kConsumers; ++c) {
        consumers.emplace_back([&] {
            void* out[256];
            bool stop = false;
            // Tested once per batch, so data nodes that arrived together with a stop node are
            // still counted and freed.
            while (!stop) {
                uint32_t count = 0;
                // On a timeout count stays 0 and the loop simply tries again.
                DeRingQTimeout(queue, out, 256, &count, 10);
                for (uint32_t i = 0; i < count; ++i) {
                    auto* node = static_cast<MemNode*>(out[i]);
                    if (node->stop_tag == 1) {
                        // Stop nodes meant for the other consumers go back.
                        if (stop) {
                            EnRingQWait(queue, node);
                            // Skips the free: the node is in the queue again and belongs to its
                            // next taker. One batch can hold all three stop nodes; keeping them
                            // would leave the other consumers looping forever.
                            continue;
                        }
                        stop = true;
                    } else {
                        int id = 0;
                        std::memcpy(&id, node->data, sizeof(id));
                        seen[id].fetch_add(1);
                    }
                    // Only after the id is copied out, since a producer may get the node again at
                    // once.
                    KMB_MEM_FREE(node);
                }
            }
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                MemNode* node = nullptr;
                // Sizes over three classes, so several class locks are in play.
                if (KMB_MEM_ALLOC(&node, static_cast<size_t>(4 + (i % 3) * 200)) != MEM_OK) {
                    // Counted apart, so that a missing id caused by the pool is not taken for a
                    // loss in the queue.
                    ++allocFailures;
                    continue;
                }
                // Unique over all producers: p = 2, i = 5 gives 20005, which is also its place in
                // seen.
                int id = p * kPerProducer + i;
                std::memcpy(node->data, &id, sizeof(id));
                node->data_len = sizeof(id);
                EnRingQWait(queue, node);
            }
        });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    // The producers are done, so every data node was queued before the first stop node.
    for (int c = 0; c < kConsumers; ++c) {
        MemNode* stopNode = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&stopNode, 4), MEM_OK);
        stopNode->stop_tag = 1;
        EnRingQWait(queue, stopNode);
    }
    for (std::thread& consumer : consumers) {
        consumer.join();
    }
    EXPECT_EQ(allocFailures, 0);
    int missing = 0;
    int duplicated = 0;
    for (int id = 0; id < kTotal; ++id) {
        missing += seen[id] == 0;
        duplicated += seen[id] > 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_EQ(GetRingQCount(queue), 0u);
}

}  // namespace
