/*
 * Checks the life of pooled move records: taken with a minimum buffer size, used, given back and
 * handed out again in a reset state. The pool remembers the largest size asked for and applies it
 * to later requests, and after closing it hands out nothing. The last case has threads take and
 * return records at once, and detects sharing by what is in the buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/MovePool.h"

namespace {

TEST(MovePoolTest, ReusesRecordsAndResetsThem)
{
    MovePool pool;
    MoveRecord* record = pool.takeObj(16);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->buffer, nullptr);
    EXPECT_GE(record->bufferSize, 16);
    EXPECT_EQ(record->dataLen, 0);
    EXPECT_EQ(record->exit_tag, 0);

    record->dataLen = 16;
    record->exit_tag = 1;
    pool.giveBack(record);
    // Giving back null is accepted and adds nothing to the pool.
    pool.giveBack(nullptr);

    MoveRecord* again = pool.takeObj(16);
    // The record given back is the only free one, so the pool must reuse it, with the length and
    // exit mark set above cleared again.
    EXPECT_EQ(again, record);
    EXPECT_EQ(again->dataLen, 0);
    EXPECT_EQ(again->exit_tag, 0);
    pool.giveBack(again);
}

TEST(MovePoolTest, BuffersGrowToLargestSizeAskedFor)
{
    MovePool pool;
    MoveRecord* small = pool.takeObj(8);
    ASSERT_NE(small, nullptr);
    EXPECT_GE(small->bufferSize, 8);
    pool.giveBack(small);

    MoveRecord* large = pool.takeObj(64);
    ASSERT_NE(large, nullptr);
    EXPECT_GE(large->bufferSize, 64);
    // Writes all 64 bytes, so the buffer is used to the size it claims.
    std::memset(large->buffer, 0xAB, 64);
    pool.giveBack(large);

    // A later, smaller request still gets the largest size seen.
    MoveRecord* later = pool.takeObj(4);
    ASSERT_NE(later, nullptr);
    EXPECT_GE(later->bufferSize, 64);
    MoveRecord* fresh = pool.takeObj(0);
    ASSERT_NE(fresh, nullptr);
    // Even a request for 0 bytes gets the 64 seen earlier, although later is still held.
    EXPECT_GE(fresh->bufferSize, 64);
    pool.giveBack(later);
    pool.giveBack(fresh);
}

TEST(MovePoolTest, ClosedPoolGivesNothingAndDropsReturns)
{
    MovePool pool;
    MoveRecord* outstanding = pool.takeObj(16);
    MoveRecord* listed = pool.takeObj(16);
    ASSERT_NE(outstanding, nullptr);
    ASSERT_NE(listed, nullptr);
    pool.giveBack(listed);

    pool.close();
    EXPECT_EQ(pool.takeObj(16), nullptr);
    // A record that was out when the pool closed may still be returned, but must not be touched
    // afterwards. Closing a second time does no harm.
    pool.giveBack(outstanding);
    pool.close();
    EXPECT_EQ(pool.takeObj(16), nullptr);
}

TEST(MovePoolTest, ThreadsNeverShareARecord)
{
    MovePool pool;
    std::vector<std::thread> threads;
    // One counter per thread, so failures can be counted without a lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                MoveRecord* record = pool.takeObj(16);
                if (!record) {
                    ++failures[t];
                    continue;
                }
                std::memset(record->buffer, t, 16);
                // Yielding between filling and checking gives another thread the chance to
                // overwrite the buffer, if it had been handed the same record.
                std::this_thread::yield();
                for (int b = 0; b < 16; ++b) {
                    if (record->buffer[b] != t) {
                        ++failures[t];
                        break;
                    }
                }
                pool.giveBack(record);
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
