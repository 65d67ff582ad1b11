/*
 * Drives the memory pool through its allocate and free calls and checks what a caller can observe
 * on the nodes, in the per-class counters and in the error log. A request is rounded up to a size
 * class; that class first hands out a node from its free queue, and creates a new one only when
 * the queue is empty and its limit is not reached. Many cases rely on this order: holding nodes
 * forces new ones, and freeing a single node fixes which one comes next. Classes are otherwise
 * independent, apart from one sequence counter that numbers the nodes of all of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/KMBMemPool.h"
#include "core/KMBMemPoolTesting.h"
#include "core/tests/PoolTestSupport.h"

namespace {

// The tests use a running pool and read the captured error messages in logged_ without setting up
// either one, so both come from the base fixture.
class MemPoolTest : public PoolTest {};

// Looks at the full capacity and not only data_len, because a new node reports a data_len of 0
// whatever size was asked for.
bool AllZero(const MemNode* node)
{
    return std::all_of(node->data, node->data + node->capacity, [](uint8_t b) { return b == 0; });
}

TEST_F(MemPoolTest, RequestLandsInTheSmallestClassThatHoldsIt)
{
    struct Case {
        size_t size;
        int classIndex;
        int32_t capacity;
    };
    const Case cases[] = {
        {0, 0, 128},    {1, 0, 128},     {128, 0, 128},   {129, 1, 256},         {640, 3, 640},
        {641, 4, 1024}, {1024, 4, 1024}, {1025, 5, 4096}, {917505, 15, 2097152}, {52428800, 20, 52428800},
    };
    // All held at once, so each is a new node.
    std::vector<MemNode*> nodes;
    // The sizes sit on the edges of classes: 128 still fits class 0, 129 moves up to class 1 with
    // 256 bytes, and 917505 is one byte over class 14, so it takes the 2097152 bytes of class 15.
    // A size of 0 is valid and gets a class 0 node.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(MemClassForSize(c.size), c.classIndex);
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, c.size), MEM_OK);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->class_index, c.classIndex);
        EXPECT_EQ(node->capacity, c.capacity);
        EXPECT_EQ(node->cursor, node->data);
        // A new node starts with data_len 0, not with the requested size; a reused node behaves
        // differently, so callers can't take the length from here.
        EXPECT_EQ(node->data_len, 0);
        EXPECT_EQ(node->in_pool, 0);
        EXPECT_EQ(node->stop_tag, 0);
        EXPECT_TRUE(AllZero(node));
        nodes.push_back(node);
    }
    for (MemNode* node : nodes) {
        EXPECT_EQ(KMB_MEM_FREE(node), 0);
    }
}

TEST_F(MemPoolTest, RequestAboveTheLargestClassFails)
{
    EXPECT_EQ(MemClassForSize(52428801), -1);
    MemNode* node = nullptr;
    EXPECT_EQ(KMB_MEM_ALLOC(&node, 52428801), MEM_TOO_LARGE);
    EXPECT_EQ(node, nullptr);
    // The size check comes before any creation, so the largest class has made no node for the
    // refused request.
    EXPECT_EQ(MemClassCreatedCount(20), 0);
}

TEST_F(MemPoolTest, ClassTableMatchesSizesAndLimits)
{
    const size_t sizes[kMemClassCount] = {128,    256,     512,     640,      1024,     4096,     8192,
                                          16384,  32768,   65536,   131072,   262144,   393216,   524288,
                                          917504, 2097152, 5242880, 10485760, 20971520, 31457280, 52428800};
    const int limits[kMemClassCount] = {8192, 4096, 4096, 1024, 8192, 8192, 1024, 1024, 1024, 1024, 1024,
                                        1024, 1024, 1024, 1024, 1024, 1024, 1024, 16,   16,   16};
    for (int i = 0; i < kMemClassCount; ++i) {
        EXPECT_EQ(MemClassSize(i), sizes[i]) << i;
        EXPECT_EQ(MemClassMaxNodes(i), limits[i]) << i;
        EXPECT_EQ(MemClassForSize(sizes[i]), i) << i;
        // One byte over a class size belongs to the next class. For the last class, index 20,
        // there is no next one and the result is -1.
        EXPECT_EQ(MemClassForSize(sizes[i] + 1), i + 1 < kMemClassCount ? i + 1 : -1) << i;
    }
}

TEST_F(MemPoolTest, ExhaustedClassFailsUntilANodeIsFreed)
{
    std::vector<MemNode*> nodes;
    // 100 bytes map to class 0, whose limit is 8192 nodes. Holding every node keeps the free queue
    // empty, so each pass has to create one.
    for (int i = 0; i < 8192; ++i) {
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, 100), MEM_OK) << i;
        nodes.push_back(node);
    }
    MemNode* extra = nullptr;
    EXPECT_EQ(KMB_MEM_ALLOC(&extra, 100), MEM_EXHAUSTED);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(MemClassCreatedCount(0), 8192);
    // Other classes are not affected, and there is no fall-back into them.
    EXPECT_EQ(MemClassCreatedCount(1), 0);

    ASSERT_EQ(KMB_MEM_FREE(nodes[17]), 0);
    ASSERT_EQ(KMB_MEM_ALLOC(&extra, 100), MEM_OK);
    // The freed node is the only one in the queue, so the class must hand out exactly that one.
    // extra now names the same node as nodes[17], which is why the loop below frees it through
    // nodes and not a second time through extra.
    EXPECT_EQ(extra, nodes[17]);
    EXPECT_EQ(KMB_MEM_ALLOC(&extra, 100), MEM_EXHAUSTED);

    for (MemNode* node : nodes) {
        ASSERT_EQ(KMB_MEM_FREE(node), 0);
    }
    EXPECT_TRUE(logged_.empty());
}

// A node freed twice would make two later allocations share one buffer.
TEST_F(MemPoolTest, SecondFreeOfANodeIsRefusedAndLogged)
{
    MemNode* node = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&node, 100), MEM_OK);
    ASSERT_EQ(KMB_MEM_FREE(node), 0);
    EXPECT_EQ(KMB_MEM_FREE(node), MEM_FREE_TWICE);
    EXPECT_EQ(node->in_pool, 1);
    ASSERT_EQ(logged_.size(), 1u);
    // The message carries the node's sequence number, which is 1 because this is the first node
    // created in the test.
    EXPECT_EQ(logged_[0], "Mem_Free() node seq=1 is already in the pool, not freed again. \n");

    MemNode* first = nullptr;
    MemNode* second = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&first, 100), MEM_OK);
    ASSERT_EQ(KMB_MEM_ALLOC(&second, 100), MEM_OK);
    // The refused free left the node in the queue once. The first request takes it and empties the
    // queue, so the second has to create another node; a double entry would have returned the same
    // pointer twice.
    EXPECT_EQ(first, node);
    EXPECT_NE(second, first);
    // Handed out again, it can be freed again.
    EXPECT_EQ(KMB_MEM_FREE(first), 0);
    EXPECT_EQ(KMB_MEM_FREE(second), 0);
    EXPECT_EQ(logged_.size(), 1u);
}

// Every node of a class fits its free queue, so only a node the pool never made can find it full.
TEST_F(MemPoolTest, FreeIntoAFullFreeQueueIsRefusedAndLogged)
{
    std::vector<MemNode*> nodes;
    for (int i = 0; i < 8192; ++i) {
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, 1), MEM_OK);
        nodes.push_back(node);
    }
    // All 8192 nodes the class may create are now back, so its free queue is full.
    for (MemNode* node : nodes) {
        ASSERT_EQ(KMB_MEM_FREE(node), 0);
    }
    uint8_t buffer[128] = {};
    // A node built by hand around a stack buffer, which the pool neither created nor counted.
    // Because the free is refused, no pointer to this stack memory stays behind in the queue.
    MemNode foreign{0, buffer, 128, buffer, 5, 0, 0, 0};
    EXPECT_EQ(KMB_MEM_FREE(&foreign), 1);
    // It is not in the pool: a later free may try again.
    EXPECT_EQ(foreign.in_pool, 0);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_EQ(logged_[0], "Mem_Free() call EnRingQ(),rstcode=1 . \n");

    // Without a logger the free is refused with the same code, and the message is dropped, so the
    // log still holds just the one entry.
    SetMemPoolErrorLogger(nullptr);
    EXPECT_EQ(KMB_MEM_FREE(&foreign), 1);
    EXPECT_EQ(logged_.size(), 1u);
}

TEST_F(MemPoolTest, ReusedNodeKeepsOldBytesAndNewNodeIsZeroed)
{
    // 200 and 250 bytes both fall into the 256-byte class, so the second request can get the node
    // the first one gave back.
    MemNode* first = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&first, 200), MEM_OK);
    std::memset(first->data, 0xAB, 200);
    first->cursor = first->data + 50;
    first->data_len = 200;
    ASSERT_EQ(KMB_MEM_FREE(first), 0);
    // Freeing resets the length and the cursor at once, not at the next allocation, but leaves the
    // data bytes alone.
    EXPECT_EQ(first->data_len, 0);
    EXPECT_EQ(first->cursor, first->data);
    EXPECT_EQ(first->in_pool, 1);

    MemNode* reused = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&reused, 250), MEM_OK);
    ASSERT_EQ(reused, first);
    // A reused node reports the requested size as data_len, while a new one reports 0, as fresh
    // shows below.
    EXPECT_EQ(reused->data_len, 250);
    EXPECT_EQ(reused->in_pool, 0);
    EXPECT_EQ(reused->cursor, reused->data);
    EXPECT_EQ(reused->data[0], 0xAB);
    EXPECT_EQ(reused->data[199], 0xAB);
    // Only bytes 0 to 199 were overwritten, so byte 200 still has the zero from the node's
    // creation. Callers that need clean memory must clear a reused node themselves.
    EXPECT_EQ(reused->data[200], 0);

    MemNode* fresh = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&fresh, 250), MEM_OK);
    EXPECT_NE(fresh, reused);
    EXPECT_EQ(fresh->data_len, 0);
    EXPECT_TRUE(AllZero(fresh));

    KMB_MEM_FREE(reused);
    KMB_MEM_FREE(fresh);
}

TEST_F(MemPoolTest, AStopNodeComesBackFromThePoolAsAnOrdinaryNode)
{
    MemNode* stop = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&stop, 100), MEM_OK);
    // The mark is set by the user of the node. If it survived the trip through the pool, the next
    // owner would get an ordinary buffer that looks like a stop signal.
    stop->stop_tag = 1;
    ASSERT_EQ(KMB_MEM_FREE(stop), 0);

    MemNode* reused = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&reused, 100), MEM_OK);
    ASSERT_EQ(reused, stop);
    EXPECT_EQ(reused->stop_tag, 0);
    KMB_MEM_FREE(reused);
}

TEST_F(MemPoolTest, SequenceNumbersRunAcrossClassesAndStayWithTheNode)
{
    const size_t sizes[] = {10, 5000, 200, 10, 52428800, 700};
    std::vector<MemNode*> nodes;
    for (size_t size : sizes) {
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, size), MEM_OK);
        nodes.push_back(node);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The six requests go to classes 0, 6, 1, 0, 20 and 4, yet the numbers run 1 to 6 in order
        // of creation, which shows one counter for all classes.
        EXPECT_EQ(nodes[i]->seq, static_cast<int32_t>(i + 1));
    }
    KMB_MEM_FREE(nodes[2]);
    MemNode* again = nullptr;
    // 256 bytes belong to the same class as the 200 asked for earlier, so the freed third node
    // comes back and keeps its number 3. The next request finds the queue empty and creates number
    // 7.
    ASSERT_EQ(KMB_MEM_ALLOC(&again, 256), MEM_OK);
    EXPECT_EQ(again, nodes[2]);
    EXPECT_EQ(again->seq, 3);
    MemNode* next = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&next, 256), MEM_OK);
    EXPECT_EQ(next->seq, 7);
    // again is not added, because it is the node already stored in nodes[2] and would otherwise be
    // freed twice.
    nodes.push_back(next);
    for (MemNode* node : nodes) {
        KMB_MEM_FREE(node);
    }
}

// Creators of different classes run under different locks; each node must still get its own number.
TEST_F(MemPoolTest, ConcurrentCreationInManyClassesGivesDistinctNumbers)
{
    constexpr int kThreads = 8;
    // 600 stays below the smallest limit among the first eight classes, 1024, so no request may
    // fail for lack of nodes.
    constexpr int kPerThread = 600;
    std::vector<std::vector<MemNode*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                MemNode* node = nullptr;
                // Thread t asks for the exact size of class t, so no two threads share a class or
                // its lock. Each writes just its own element of made, which was sized before the
                // threads began.
                if (KMB_MEM_ALLOC(&node, MemClassSize(t)) == MEM_OK) {
                    made[t].push_back(node);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<int32_t> seqs;
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(made[t].size(), static_cast<size_t>(kPerThread)) << t;
        for (MemNode* node : made[t]) {
            EXPECT_EQ(node->class_index, t);
            seqs.push_back(node->seq);
        }
    }
    std::sort(seqs.begin(), seqs.end());
    for (size_t i = 0; i < seqs.size(); ++i) {
        // 8 threads times 600 gives 4800 nodes, so the sorted numbers must be 1 to 4800. A
        // duplicate or a gap breaks the match at its position.
        ASSERT_EQ(seqs[i], static_cast<int32_t>(i + 1));
    }
}

// A failed creation must give the class lock back and must not count a node that does not exist.
TEST_F(MemPoolTest, FailedCreationReleasesTheClassAndCountsNothing)
{
    for (int failure : {MEM_NO_NODE, MEM_NO_BUFFER, MEM_LIST_FAILED}) {
        SCOPED_TRACE(failure);
        // Restarting the pool sets the counters and the numbering back, so each failure kind is
        // tried on an empty class.
        ASSERT_EQ(ExitMemPool(), 0);
        ASSERT_EQ(InitMemPool(), 0);
        MemPoolFailNextCreation(failure);
        MemNode* node = nullptr;
        // 300 bytes belong to class 2, the 512-byte one. The forced failure applies to one
        // creation, so the next request for the same class goes through.
        EXPECT_EQ(KMB_MEM_ALLOC(&node, 300), failure);
        EXPECT_EQ(node, nullptr);
        EXPECT_EQ(MemClassCreatedCount(2), 0);

        // Same class from another thread: a lock left held would hang here.
        int rc = -1;
        std::thread other([&] { rc = KMB_MEM_ALLOC(&node, 300); });
        other.join();
        ASSERT_EQ(rc, MEM_OK);
        // The failed attempt used up no sequence number either.
        EXPECT_EQ(node->seq, 1);
        EXPECT_EQ(MemClassCreatedCount(2), 1);
        KMB_MEM_FREE(node);
    }
}

TEST_F(MemPoolTest, PoolWorksAgainAfterExitAndInit)
{
    std::vector<MemNode*> handedOut;
    for (size_t size : {1u, 300u, 5000u}) {
        MemNode* node = nullptr;
        ASSERT_EQ(KMB_MEM_ALLOC(&node, size), MEM_OK);
        handedOut.push_back(node);
    }
    // This leaves one node in a free queue and two with the caller, so the exit meets both kinds.
    KMB_MEM_FREE(handedOut[1]);
    // Nodes still handed out are freed by the exit as well.
    ASSERT_EQ(ExitMemPool(), 0);
    // While the pool is down the count is -1, which differs from the 0 of a running pool that has
    // created nothing. The pointers in handedOut are dead from here on.
    EXPECT_EQ(MemClassCreatedCount(0), -1);
    ASSERT_EQ(InitMemPool(), 0);
    for (int i = 0; i < kMemClassCount; ++i) {
        EXPECT_EQ(MemClassCreatedCount(i), 0) << i;
    }
    MemNode* node = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&node, 300), MEM_OK);
    // Number 1, length 0 and zeroed bytes show a newly created node and not the 300-byte one freed
    // before the exit.
    EXPECT_EQ(node->seq, 1);
    EXPECT_EQ(node->data_len, 0);
    EXPECT_TRUE(AllZero(node));
    KMB_MEM_FREE(node);
}

TEST_F(MemPoolTest, ConcurrentAllocAndFreeKeepsEveryNodeConsistent)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 3000;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            MemNode* held[4] = {};
            for (int r = 0; r < kRounds; ++r) {
                int slot = r % 4;
                if (held[slot] != nullptr) {
                    // A node handed to two owners would show the other owner's mark.
                    if (held[slot]->data[0] != static_cast<uint8_t>(t) || held[slot]->in_pool != 0) {
                        ++failures;
                    }
                    KMB_MEM_FREE(held[slot]);
                    held[slot] = nullptr;
                }
                // Sizes run from 0 to 1499, so the threads keep meeting in classes 0 to 5. In
                // class 0 even a request for 0 bytes has room for the mark written to data[0].
                size_t size = static_cast<size_t>((r * 37 + t * 11) % 1500);
                if (KMB_MEM_ALLOC(&held[slot], size) != MEM_OK) {
                    ++failures;
                    continue;
                }
                held[slot]->data[0] = static_cast<uint8_t>(t);
            }
            for (MemNode* node : held) {
                if (node != nullptr) {
                    KMB_MEM_FREE(node);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    // Nodes are only created while a class's free queue is empty, and no more than 4 per thread are out.
    for (int i = 0; i < kMemClassCount; ++i) {
        // Each thread empties a slot before it fills it again, so at most 8 times 4, or 32, nodes
        // are out at a time, even if they all belong to one class.
        EXPECT_LE(MemClassCreatedCount(i), kThreads * 4) << i;
    }
    EXPECT_TRUE(logged_.empty());
}

}  // namespace
