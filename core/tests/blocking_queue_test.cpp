/*
 * Exercises BlockingQueue, a bounded queue of pointers, through its unlimited calls (put, take)
 * and its timed ones (offer, poll). The first tests pin down order, null items and time limits on
 * one thread, then let a second thread make the room or bring the item that the first waits for.
 * The stress test runs several producers and consumers against a small queue and counts arrivals.
 * The queue carries addresses only, so the ints pointed to live in the test and outlast its
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/BlockingQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(BlockingQueueTest, KeepsOrderAndIgnoresNullItems)
{
    int a = 1, b = 2, c = 3;
    BlockingQueue<int> queue(3);
    queue.put(&a);
    queue.put(nullptr);
    // A null offer reports success but stores nothing. With capacity 3, stored nulls would fill
    // the queue after a, refuse b and leave the put of c waiting forever.
    EXPECT_EQ(queue.offer(nullptr, 0), 0);
    EXPECT_EQ(queue.offer(&b, 0), 0);
    queue.put(&c);
    EXPECT_EQ(queue.size(), 3);
    EXPECT_EQ(queue.take(), &a);
    EXPECT_EQ(queue.poll(0), &b);
    EXPECT_EQ(queue.take(), &c);
    EXPECT_EQ(queue.size(), 0);
}

TEST(BlockingQueueTest, OfferOnFullQueue)
{
    int a = 1, b = 2;
    BlockingQueue<int> queue(1);
    ASSERT_EQ(queue.offer(&a, 0), 0);

    auto start = Clock::now();
    EXPECT_EQ(queue.offer(&b, 0), 1);
    // A wide bound: it only has to tell an immediate return from a real wait, even on a busy
    // machine.
    EXPECT_LT(MsSince(start), 1000);

    start = Clock::now();
    EXPECT_EQ(queue.offer(&b, 50), 1);
    // Ten milliseconds below the limit asked for, as timers are coarse and MsSince drops the
    // fraction.
    EXPECT_GE(MsSince(start), 40);

    // The two refused offers left nothing behind.
    EXPECT_EQ(queue.size(), 1);
    EXPECT_EQ(queue.take(), &a);
}

TEST(BlockingQueueTest, WaitingOfferSucceedsWhenAnotherThreadTakes)
{
    int a = 1, b = 2;
    BlockingQueue<int> queue(1);
    queue.put(&a);

    int* taken = nullptr;
    std::thread consumer([&] {
        // The delay makes it likely that the offer finds the queue full. Should the take come
        // first, the offer still succeeds, so the result does not hang on timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        taken = queue.take();
    });
    auto start = Clock::now();
    EXPECT_EQ(queue.offer(&b, 5000), 0);
    EXPECT_LT(MsSince(start), 5000);
    consumer.join();

    // Plain taken may be read here because join orders the consumer's write before it.
    EXPECT_EQ(taken, &a);
    EXPECT_EQ(queue.poll(0), &b);
}

TEST(BlockingQueueTest, PollOnEmptyQueue)
{
    BlockingQueue<int> queue(2);
    auto start = Clock::now();
    EXPECT_EQ(queue.poll(0), nullptr);
    EXPECT_LT(MsSince(start), 1000);

    start = Clock::now();
    EXPECT_EQ(queue.poll(50), nullptr);
    EXPECT_GE(MsSince(start), 40);
}

TEST(BlockingQueueTest, WaitingPollGetsItemPutMeanwhile)
{
    int a = 1;
    BlockingQueue<int> queue(2);
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.put(&a);
    });
    EXPECT_EQ(queue.poll(5000), &a);
    producer.join();
}

TEST(BlockingQueueTest, PutWaitsForRoomAndTakeWaitsForItem)
{
    int a = 1, b = 2;
    BlockingQueue<int> queue(1);
    queue.put(&a);

    std::atomic<bool> putDone{false};
    std::thread producer([&] {
        queue.put(&b);
        putDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Cannot fail by bad timing: a holds the only slot until the take below. The sleep gives a put
    // that wrongly returns early time to show itself.
    EXPECT_FALSE(putDone);
    EXPECT_EQ(queue.take(), &a);
    producer.join();
    EXPECT_EQ(queue.take(), &b);

    int* taken = nullptr;
    std::thread consumer([&] { taken = queue.take(); });
    // Whether the consumer is already waiting or comes later, it gets this item.
    queue.put(&a);
    consumer.join();
    EXPECT_EQ(taken, &a);
}

// Every item arrives exactly once with several producers and consumers on a small queue,
// both with the unlimited calls and with the timed ones retried.
class BlockingQueueStressTest : public ::testing::TestWithParam<bool> {};

TEST_P(BlockingQueueStressTest, EveryItemArrivesOnce)
{
    const bool timed = GetParam();
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    constexpr int kPerProducer = 2000;

    std::vector<int> items(kProducers * kPerProducer);
    std::vector<std::atomic<int>> seen(items.size());
    // Its address marks the end for a consumer. It lies outside items, so no real item compares
    // equal to it.
    int stop = 0;
    // Eight slots for 8000 items make both sides run into a full or empty queue again and again.
    BlockingQueue<int> queue(8);

    auto push = [&](int* item) {
        if (!timed) return queue.put(item);
        while (queue.offer(item, 5) != 0) {
        }
    };
    auto pop = [&]() -> int* {
        if (!timed) return queue.take();
        for (;;) {
            if (int* item = queue.poll(5)) return item;
        }
    };

    std::vector<std::thread> consumers;
    for (int c = 0; c < kConsumers; ++c) {
        consumers.emplace_back([&] {
            for (;;) {
                int* item = pop();
                // Must come before the subtraction below, which gives a valid index only for
                // pointers into items.
                if (item == &stop) return;
                seen[item - items.data()]++;
            }
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) push(&items[p * kPerProducer + i]);
        });
    }
    for (auto& t : producers) t.join();
    // Pushed after the producers are joined, so in queue order the markers follow every item. One
    // per consumer, as each returns on the first it takes.
    for (int c = 0; c < kConsumers; ++c) push(&stop);
    for (auto& t : consumers) t.join();

    // 0 would be a lost item, 2 one delivered twice.
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << "item " << i;
    EXPECT_EQ(queue.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, BlockingQueueStressTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OfferPoll" : "PutTake"; });

}  // namespace
