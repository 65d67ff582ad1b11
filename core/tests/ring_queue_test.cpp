/*
 * Checks the ring queue's C-style functions, first on one thread and then with producers and
 * consumers racing. The tests read the queue struct's own fields beside the return codes, so
 * slots, state and both signals are pinned down along with the results. Two families behave
 * differently: the non-blocking put and get answer 1 when refused and leave the signals alone,
 * while the waiting calls maintain them and can block. Items are numbers dressed as pointers, and
 * a smart pointer owns each queue, so threads using it are joined before the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "core/KMBRingQueue.h"

namespace {

// The added one keeps id 0 from becoming a null pointer, which is what an unused or cleared slot
// holds: Item(0) is 0x1. These pointers are never dereferenced, and IdOf must not be given null,
// because the subtraction would wrap round to the largest value.
void* Item(uintptr_t id) { return reinterpret_cast<void*>(id + 1); }
uintptr_t IdOf(void* item) { return reinterpret_cast<uintptr_t>(item) - 1; }

// Lets the smart pointer release the queue through its own destroy function, also when a failed
// ASSERT leaves a test early. unique_ptr does not call it for a null pointer.
struct RingQDeleter {
    void operator()(RingQ* queue) const { DestroyRingQ(queue); }
};
using RingQPtr = std::unique_ptr<RingQ, RingQDeleter>;

RingQPtr MakeQueue(uint32_t capacity, int32_t tag = 0)
{
    RingQ* queue = nullptr;
    // EXPECT is needed here because gtest's ASSERT macros return without a value, which does not
    // compile in a function that returns one.
    EXPECT_EQ(CreateRingQ(capacity, &queue, tag), 0);
    return RingQPtr(queue);
}

TEST(RingQueue, CreateStartsEmptyWithZeroedSlots)
{
    RingQPtr queue = MakeQueue(16, 7);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->capacity, 16u);
    EXPECT_EQ(queue->tag, 7);
    EXPECT_EQ(queue->head, 0u);
    EXPECT_EQ(queue->tail, 0u);
    EXPECT_EQ(queue->state, RINGQ_EMPTY);
    EXPECT_FALSE(queue->notEmpty.set);
    EXPECT_FALSE(queue->notFull.set);
    for (uint32_t i = 0; i < queue->capacity; ++i) {
        EXPECT_EQ(queue->items[i], nullptr);
    }
    EXPECT_EQ(GetRingQCount(queue.get()), 0u);
}

TEST(RingQueue, CapacityThatIsNoPowerOfTwoIsRefused)
{
    // Zero belongs in the list because it slips through the common bit test for powers of two, n &
    // (n - 1).
    for (uint32_t capacity : {0u, 3u, 6u, 100u}) {
        // A marker address that is never dereferenced: finding it unchanged shows that a refused
        // creation does not write to the output. It stays a raw pointer because a RingQPtr would
        // try to destroy it.
        RingQ* queue = reinterpret_cast<RingQ*>(0x1);
        EXPECT_EQ(CreateRingQ(capacity, &queue, 0), 1) << capacity;
        EXPECT_EQ(queue, reinterpret_cast<RingQ*>(0x1)) << capacity;
    }
}

TEST(RingQueue, NonBlockingPutRefusedAtCapacity)
{
    // Capacity 1 is the edge case: a single put takes the queue from empty to full, and the single
    // get below brings the count to 0.
    for (uint32_t capacity : {1u, 4u, 8u, 128u}) {
        SCOPED_TRACE(capacity);
        RingQPtr queue = MakeQueue(capacity);
        for (uint32_t i = 0; i < capacity; ++i) {
            ASSERT_EQ(EnRingQ(queue.get(), Item(i)), 0);
        }
        EXPECT_EQ(EnRingQ(queue.get(), Item(capacity)), 1);
        EXPECT_EQ(GetRingQCount(queue.get()), capacity);
        EXPECT_EQ(queue->state, RINGQ_FULL);
        EXPECT_TRUE(IsRingQFull(queue.get()));
        // The refused item went nowhere: the oldest is still first.
        void* out = nullptr;
        uint32_t count = 0;
        ASSERT_EQ(DeRingQ(queue.get(), &out, 1, &count), 0);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(IdOf(out), 0u);
        EXPECT_EQ(GetRingQCount(queue.get()), capacity - 1);
        // The non-blocking pair leaves the signals alone.
        EXPECT_FALSE(queue->notEmpty.set);
        EXPECT_FALSE(queue->notFull.set);
    }
}

TEST(RingQueue, NonBlockingGetOnEmptyIsRefused)
{
    RingQPtr queue = MakeQueue(8);
    void* out[4] = {};
    // Starting from 99 shows that a refused get writes 0 itself instead of leaving the caller's
    // old value.
    uint32_t count = 99;
    EXPECT_EQ(DeRingQ(queue.get(), out, 4, &count), 1);
    EXPECT_EQ(count, 0u);

    ASSERT_EQ(EnRingQ(queue.get(), Item(1)), 0);
    ASSERT_EQ(DeRingQ(queue.get(), out, 4, &count), 0);
    EXPECT_EQ(count, 1u);
    count = 99;
    // This second refusal covers a queue that has become empty after use, where the first one
    // covered a queue that was never filled.
    EXPECT_EQ(DeRingQ(queue.get(), out, 4, &count), 1);
    EXPECT_EQ(count, 0u);
}

// Puts and gets of uneven sizes walk head and tail round the ring many times; a model deque says
// what must come out and how many must be inside.
TEST(RingQueue, OrderAndCountHoldAcrossWrapAround)
{
    RingQPtr queue = MakeQueue(8);
    std::deque<uintptr_t> model;
    uintptr_t next = 0;
    // With 8 slots the fill level after each put and get pair runs 2, 1, 0, 0, 2, 6, 0. In the
    // third step one item is already inside, so 7 of the 8 puts succeed and the last is refused. A
    // round accepts 31 items and ends empty, and since 31 is no multiple of 8, the next round
    // starts at another slot.
    const uint32_t puts[] = {5, 3, 8, 1, 7, 6, 2};
    const uint32_t gets[] = {3, 4, 8, 1, 5, 2, 8};
    for (int round = 0; round < 20; ++round) {
        for (size_t step = 0; step < std::size(puts); ++step) {
            for (uint32_t i = 0; i < puts[step]; ++i) {
                int rc = EnRingQ(queue.get(), Item(next));
                // The model has not been changed yet, so its size is the fill level the put met. A
                // refused id is not used up: the next put offers it again.
                if (model.size() == 8) {
                    ASSERT_EQ(rc, 1);
                } else {
                    ASSERT_EQ(rc, 0);
                    model.push_back(next++);
                }
            }
            ASSERT_EQ(GetRingQCount(queue.get()), model.size());
            void* out[8] = {};
            uint32_t count = 0;
            int rc = DeRingQ(queue.get(), out, gets[step], &count);
            ASSERT_EQ(rc, model.empty() ? 1 : 0);
            ASSERT_EQ(count, std::min<size_t>(gets[step], model.size()));
            for (uint32_t i = 0; i < count; ++i) {
                ASSERT_EQ(IdOf(out[i]), model.front());
                model.pop_front();
            }
            ASSERT_EQ(GetRingQCount(queue.get()), model.size());
            ASSERT_EQ(queue->state, model.empty()       ? RINGQ_EMPTY
                                    : model.size() == 8 ? RINGQ_FULL
                                                        : RINGQ_PARTIAL);
        }
    }
    // Guards the test itself: 20 rounds of 31 accepted items make 620, far more than one trip
    // round the ring.
    EXPECT_GT(next, 100u);
}

TEST(RingQueue, TakenSlotsAreCleared)
{
    RingQPtr queue = MakeQueue(4);
    for (uintptr_t i = 0; i < 3; ++i) {
        ASSERT_EQ(EnRingQWait(queue.get(), Item(i)), 0);
    }
    void* out[2] = {};
    uint32_t count = 0;
    ASSERT_EQ(DeRingQWait(queue.get(), out, 2, &count), 0);
    // A new queue fills from slot 0, so items 0 to 2 sit in the slots of the same number. Two are
    // taken and must be null again, while the third must be untouched.
    EXPECT_EQ(queue->items[0], nullptr);
    EXPECT_EQ(queue->items[1], nullptr);
    EXPECT_EQ(queue->items[2], Item(2));
}

// Gives the waiting get and the timed get one signature, so the batch tests below can run the same
// checks on both. The lambdas capture nothing, which is what lets them convert to plain function
// pointers.
struct BatchGetter {
    const char* name;
    int (*get)(RingQ*, void**, uint32_t, uint32_t*);
};

const BatchGetter kBatchGetters[] = {
    {"DeRingQWait", [](RingQ* q, void** out, uint32_t n, uint32_t* c) { return DeRingQWait(q, out, n, c); }},
    {"DeRingQTimeout",
     [](RingQ* q, void** out, uint32_t n, uint32_t* c) { return DeRingQTimeout(q, out, n, c, 1000); }},
};

TEST(RingQueue, BatchGetLargerThanContentTakesAllAndClearsNotEmpty)
{
    for (const BatchGetter& getter : kBatchGetters) {
        SCOPED_TRACE(getter.name);
        RingQPtr queue = MakeQueue(8);
        for (uintptr_t i = 0; i < 3; ++i) {
            ASSERT_EQ(EnRingQWait(queue.get(), Item(i)), 0);
        }
        // Unlike the non-blocking put, the waiting put raises this signal.
        EXPECT_TRUE(queue->notEmpty.set);
        void* out[16] = {};
        uint32_t count = 0;
        ASSERT_EQ(getter.get(queue.get(), out, 16, &count), 0);
        ASSERT_EQ(count, 3u);
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(IdOf(out[i]), i);
        }
        EXPECT_EQ(queue->state, RINGQ_EMPTY);
        EXPECT_FALSE(queue->notEmpty.set);
        // The signal is raised although the queue was never full: 3 of 8 slots were used.
        EXPECT_TRUE(queue->notFull.set);
        EXPECT_EQ(GetRingQCount(queue.get()), 0u);
    }
}

TEST(RingQueue, PartialBatchGetKeepsNotEmptySet)
{
    for (const BatchGetter& getter : kBatchGetters) {
        SCOPED_TRACE(getter.name);
        RingQPtr queue = MakeQueue(8);
        for (uintptr_t i = 0; i < 5; ++i) {
            ASSERT_EQ(EnRingQWait(queue.get(), Item(i)), 0);
        }
        void* out[2] = {};
        uint32_t count = 0;
        ASSERT_EQ(getter.get(queue.get(), out, 2, &count), 0);
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(queue->state, RINGQ_PARTIAL);
        // Three of the five items remain, so the signal has to stay up for whoever gets next. It
        // falls when the last item leaves, as the test before this one shows.
        EXPECT_TRUE(queue->notEmpty.set);
        EXPECT_EQ(GetRingQCount(queue.get()), 3u);
    }
}

TEST(RingQueue, TimedGetOnEmptyReturnsNothingAfterTheTime)
{
    RingQPtr queue = MakeQueue(8);
    void* out[4] = {};
    uint32_t count = 99;
    auto start = std::chrono::steady_clock::now();
    // Running out of time is not an error: the result is still 0, and a count of 0 is how a caller
    // recognises it. The non-blocking get reports an empty queue with 1 instead.
    EXPECT_EQ(DeRingQTimeout(queue.get(), out, 4, &count, 50), 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(count, 0u);
    // The lower bound is 10 ms under the requested 50, which leaves room for coarse timers, and
    // the upper one is wide enough for a busy machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(40));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_FALSE(queue->notEmpty.set);
}

TEST(RingQueue, TimedGetWithZeroWaitsForAnItem)
{
    RingQPtr queue = MakeQueue(8);
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EnRingQWait(queue.get(), Item(42));
    });
    void* out[4] = {};
    uint32_t count = 0;
    // A time of 0 means no limit, not a quick look. A get that returned at once would come back
    // with a count of 0, since the producer sleeps for 30 ms first.
    EXPECT_EQ(DeRingQTimeout(queue.get(), out, 4, &count, 0), 0);
    // Joined before the ASSERT below, because leaving the test with a joinable std::thread would
    // end the whole process.
    producer.join();
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(IdOf(out[0]), 42u);
}

TEST(RingQueue, TimedGetReturnsAsSoonAsAnItemArrives)
{
    RingQPtr queue = MakeQueue(8);
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EnRingQWait(queue.get(), Item(7));
    });
    void* out[4] = {};
    uint32_t count = 0;
    EXPECT_EQ(DeRingQTimeout(queue.get(), out, 4, &count, 60000), 0);
    producer.join();
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(IdOf(out[0]), 7u);
}

TEST(RingQueue, BlockedPutProceedsOnceABatchGetTookAnItem)
{
    RingQPtr queue = MakeQueue(4);
    for (uintptr_t i = 0; i < 4; ++i) {
        ASSERT_EQ(EnRingQWait(queue.get(), Item(i)), 0);
    }
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread producer([&] {
        started = true;
        EnRingQWait(queue.get(), Item(4));
        done = true;
    });
    while (!started) {
        std::this_thread::yield();
    }
    // The flag only tells that the thread is running, so the pause gives it time to reach the full
    // queue. If it is slower than that, done is still false and the check holds anyway.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);

    void* out[1] = {};
    uint32_t count = 0;
    ASSERT_EQ(DeRingQWait(queue.get(), out, 1, &count), 0);
    // The join comes before the next get so that item 4 is surely inside. The final batch then
    // holds exactly ids 1 to 4, with the late item last.
    producer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(IdOf(out[0]), 0u);

    void* rest[8] = {};
    ASSERT_EQ(DeRingQWait(queue.get(), rest, 8, &count), 0);
    ASSERT_EQ(count, 4u);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(IdOf(rest[i]), i + 1);
    }
}

// Several producers blocked on one full queue: one large batch get must release them all,
// not one per get.
TEST(RingQueue, OneBatchGetReleasesEveryBlockedProducer)
{
    RingQPtr queue = MakeQueue(4);
    for (uintptr_t i = 0; i < 4; ++i) {
        ASSERT_EQ(EnRingQWait(queue.get(), Item(i)), 0);
    }
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (uintptr_t i = 0; i < 3; ++i) {
        // The index is captured by value because the loop changes it while the threads start; the
        // queue and the counter are shared by reference.
        producers.emplace_back([&, i] {
            EnRingQWait(queue.get(), Item(100 + i));
            ++finished;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(finished, 0);
    void* out[4] = {};
    uint32_t count = 0;
    ASSERT_EQ(DeRingQWait(queue.get(), out, 4, &count), 0);
    EXPECT_EQ(count, 4u);
    // If the get woke just one producer, these joins would hang. Four free slots are enough for
    // all three puts, so no further get is needed.
    for (std::thread& producer : producers) {
        producer.join();
    }
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(GetRingQCount(queue.get()), 3u);
}

TEST(RingQueue, ManyProducersAndConsumersDeliverEveryItemOnce)
{
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    constexpr uintptr_t kPerProducer = 20000;
    constexpr uintptr_t kTotal = kProducers * kPerProducer;
    // One past the last real id, so a stop item can't be mistaken for data and is never used as an
    // index into the tally.
    const uintptr_t stopId = kTotal;

    RingQPtr queue = MakeQueue(64);
    // Sized once at construction, with each counter starting at zero, because atomics can be
    // neither copied nor moved when a vector grows.
    std::vector<std::atomic<int>> seen(kTotal);
    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c) {
        threads.emplace_back([&, c] {
            void* out[32];
            for (;;) {
                uint32_t count = 0;
                // Half the consumers block, half poll with a short limit, as the library's threads do.
                if (c % 2 == 0) {
                    DeRingQWait(queue.get(), out, 32, &count);
                } else {
                    DeRingQTimeout(queue.get(), out, 32, &count, 5);
                }
                int stops = 0;
                for (uint32_t i = 0; i < count; ++i) {
                    uintptr_t id = IdOf(out[i]);
                    if (id == stopId) {
                        ++stops;
                    } else {
                        seen[id].fetch_add(1);
                    }
                }
                // A batch may hold stop items meant for the others: hand them back.
                for (int i = 1; i < stops; ++i) {
                    EnRingQWait(queue.get(), Item(stopId));
                }
                if (stops > 0) {
                    return;
                }
            }
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (uintptr_t i = 0; i < kPerProducer; ++i) {
                // Each producer has its own range of ids, for example 40000 to 59999 for producer
                // 2, so a tally other than 1 points to a lost or repeated delivery.
                EnRingQWait(queue.get(), Item(p * kPerProducer + i));
            }
        });
    }
    // The producers must be finished before the first stop is queued. The queue keeps its order,
    // so the stops then come out behind all real items and no consumer leaves while data is still
    // waiting.
    for (std::thread& producer : producers) {
        producer.join();
    }
    for (int c = 0; c < kConsumers; ++c) {
        EnRingQWait(queue.get(), Item(stopId));
    }
    for (std::thread& consumer : threads) {
        consumer.join();
    }
    EXPECT_EQ(GetRingQCount(queue.get()), 0u);

    int missing = 0;
    int duplicated = 0;
    // The tallies are read after all joins, so they are final. Summing first gives two totals
    // instead of up to 80000 separate failures.
    for (uintptr_t id = 0; id < kTotal; ++id) {
        missing += seen[id] == 0;
        duplicated += seen[id] > 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(duplicated, 0);
}

}  // namespace
