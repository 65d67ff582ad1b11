/*
 * Tests the pool as built for the launcher, where requests above 640 bytes share one 1024-byte
 * class and larger ones are refused. PoolTest supplies a fresh pool and collects its error lines
 * in logged_. The tests cover the choice of class, what a reused node keeps, recovery after a
 * failed creation, and frees the pool must reject. Several rely on a freed node being handed out
 * again before a new one is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/KMBMemPool.h"
#include "core/KMBMemPoolTesting.h"
#include "core/tests/PoolTestSupport.h"

namespace {

class LauncherPoolTest : public PoolTest {};

TEST_F(LauncherPoolTest, EverythingAbove640BytesComesFromThe1024ByteClass)
{
    struct Case {
        size_t size;
        int result;
        int classIndex;
    };
    // Sizes on both sides of a limit: 128 is the last of class 0, 129 the first of class 1, and
    // 1025 the first refused. A request for 0 bytes still gets a node.
    const Case cases[] = {
        {0, MEM_OK, 0},
        {128, MEM_OK, 0},
        {129, MEM_OK, 1},
        {640, MEM_OK, 3},
        {641, MEM_OK, 4},
        {700, MEM_OK, 4},
        {1024, MEM_OK, 4},
        {1025, MEM_TOO_LARGE, -1},
        {4096, MEM_TOO_LARGE, -1},
        {52428800, MEM_TOO_LARGE, -1},
    };
    // All held at once, so each is a new node.
    std::vector<MemNode*> nodes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(MemClassForSize(c.size), c.classIndex);
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, c.size), c.result);
        if (c.result != MEM_OK) {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        EXPECT_EQ(node->class_index, c.classIndex);
        EXPECT_EQ(static_cast<size_t>(node->capacity), MemClassSize(c.classIndex));
        // A new node reports length 0 whatever was asked for; a reused one reports the request, as
        // the next test shows.
        EXPECT_EQ(node->data_len, 0);
        nodes.push_back(node);
    }
    for (MemNode* node : nodes) {
        EXPECT_EQ(KMB_MEM_FREE(node), 0);
    }
}

TEST_F(LauncherPoolTest, ReusedNodeReportsTheNewRequest)
{
    MemNode* node = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&node, 700), MEM_OK);
    node->data[0] = 0x5A;
    ASSERT_EQ(KMB_MEM_FREE(node), 0);
    EXPECT_EQ(node->in_pool, 1);
    MemNode* again = nullptr;
    // 700 and 1000 both belong to class 4, so the freed node serves this request.
    ASSERT_EQ(KMB_MEM_ALLOC(&again, 1000), MEM_OK);
    EXPECT_EQ(again, node);
    EXPECT_EQ(again->data_len, 1000);
    EXPECT_EQ(again->in_pool, 0);
    // Reuse does not clear the data, so a caller must not count on zeros.
    EXPECT_EQ(again->data[0], 0x5A);
    EXPECT_EQ(again->seq, 1);
    KMB_MEM_FREE(again);
}

// The launcher appends under the class lock, so its failure paths differ from the control program's.
TEST_F(LauncherPoolTest, FailedCreationReleasesTheClassAndCountsNothing)
{
    for (int failure : {MEM_NO_NODE, MEM_NO_BUFFER, MEM_LIST_FAILED}) {
        SCOPED_TRACE(failure);
        MemPoolFailNextCreation(failure);
        MemNode* node = nullptr;
        EXPECT_EQ(KMB_MEM_ALLOC(&node, 900), failure);
        EXPECT_EQ(MemClassCreatedCount(4), 0);
        int rc = -1;
        // From another thread, as a class lock left held would block it, while the same thread
        // might pass a recursive one.
        std::thread other([&] { rc = KMB_MEM_ALLOC(&node, 900); });
        other.join();
        ASSERT_EQ(rc, MEM_OK);
        EXPECT_EQ(MemClassCreatedCount(4), 1);
        KMB_MEM_FREE(node);
        // A new pool for each failure code: otherwise the node just freed would be reused, no
        // creation tried and the next failure never met.
        ASSERT_EQ(ExitMemPool(), 0);
        ASSERT_EQ(InitMemPool(), 0);
    }
}

TEST_F(LauncherPoolTest, FreeIntoAFullFreeQueueIsLogged)
{
    std::vector<MemNode*> nodes;
    for (int i = 0; i < MemClassMaxNodes(3); ++i) {
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, 600), MEM_OK);
        nodes.push_back(node);
    }
    MemNode* extra = nullptr;
    EXPECT_EQ(KMB_MEM_ALLOC(&extra, 600), MEM_EXHAUSTED);
    for (MemNode* node : nodes) {
        ASSERT_EQ(KMB_MEM_FREE(node), 0);
    }
    // Only a node the pool never made can find the queue full; one freed twice is refused before.
    EXPECT_EQ(KMB_MEM_FREE(nodes[3]), MEM_FREE_TWICE);
    uint8_t buffer[640] = {};
    MemNode foreign{3, buffer, 640, buffer, 0, 0, 0, 0};
    // Its class is 3 and it is not marked as pooled, so it passes the double-free check and
    // reaches the queue, already full with every node of that class.
    EXPECT_EQ(KMB_MEM_FREE(&foreign), 1);
    ASSERT_EQ(logged_.size(), 2u);
    EXPECT_EQ(logged_[1], "Mem_Free() call EnRingQ(),rstcode=1 . \n");
}

}  // namespace
