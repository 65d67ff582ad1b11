/*
 * Puts each lock kind under contention: several threads change plain, non-atomic variables under
 * scoped guards, so a lost update shows as a wrong total and a half-done one as a mismatched pair.
 * The first two cases also lock twice on one thread to show that nesting works. The reader/writer
 * cases check both sides of sharing: a writer keeps readers out, while readers let each other in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "core/CriticalSection.h"
#include "core/OSMutex.h"
#include "core/RWLock.h"

namespace {

// Runs body on several threads at once.
void OnThreads(int count, const std::function<void()>& body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(body);
    // Joining all threads before returning lets the callers read plain variables the body wrote,
    // and keeps the body's by-reference captures alive.
    for (auto& t : threads) t.join();
}

constexpr int kThreads = 4;
constexpr int kRounds = 20000;

TEST(LocksTest, AutoLockExcludesAndNestsAndAcceptsNull)
{
    OSMutex mutex;
    mutex.Init();
    long counter = 0;
    OnThreads(kThreads, [&] {
        for (int i = 0; i < kRounds; ++i) {
            CAutoLock outer(&mutex);
            CAutoLock inner(&mutex);
            CAutoLock none(nullptr);
            ++counter;
        }
    });
    mutex.Delete();
    // 4 threads times 20000 rounds is 80000; one lost increment gives less.
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(LocksTest, LockGuardExcludesAndNests)
{
    CriticalSection cs;
    long counter = 0;
    OnThreads(kThreads, [&] {
        for (int i = 0; i < kRounds; ++i) {
            CLockGuard outer(cs);
            CLockGuard inner(cs);
            ++counter;
        }
    });
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(LocksTest, ReadersNeverSeeHalfAWrite)
{
    RWLock lock;
    long a = 0, b = 0;
    std::atomic<int> torn{0};
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            WriteLockGuard guard(lock);
            ++a;
            ++b;
        }
    });
    OnThreads(kThreads, [&] {
        for (int i = 0; i < kRounds; ++i) {
            ReadLockGuard guard(lock);
            // Readers hold the lock together, so torn has to be atomic; a and b change only under
            // the write guard.
            if (a != b) ++torn;
        }
    });
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(a, kRounds);
}

TEST(LocksTest, ReadersShareTheLock)
{
    RWLock lock;
    std::atomic<bool> held{false}, release{false};
    std::thread reader([&] {
        ReadLockGuard guard(lock);
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    {
        // Would wait forever if readers excluded each other.
        ReadLockGuard guard(lock);
    }
    release = true;
    reader.join();

    // Both guards let go: a writer gets in.
    WriteLockGuard guard(lock);
}

}  // namespace
