// Locks, condition variables, events and sleeps for every thread of the library. On Windows they are
// the system's own slim reader/writer lock and condition variable: under Wine the posix layer of the C
// run-time takes a round trip through the Wine server for each wake (about ten times slower, with
// millisecond tails). Elsewhere they are the standard library's.
//
// All waits here run on real time; code that must be driven by the fake clock waits through the clock
// seam instead (KMBClock.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#ifndef _WIN32
#include <condition_variable>
#include <shared_mutex>
#endif

// Plain, non-recursive mutex; usable with std::lock_guard and std::unique_lock.
class KMBMutex {
public:
    KMBMutex() = default;
    KMBMutex(const KMBMutex&) = delete;
    KMBMutex& operator=(const KMBMutex&) = delete;

#ifdef _WIN32
    void lock();
    void unlock();
    bool try_lock();
#else
    void lock()
    {
        if (!try_lock()) LockSlow();
    }
    void unlock()
    {
        if (state_.exchange(0, std::memory_order_release) == kContended) state_.notify_one();
    }
    bool try_lock()
    {
        int expected = kFree;
        return state_.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed);
    }
#endif

private:
    friend class KMBCondVar;

#ifdef _WIN32
    void* srw_ = nullptr;  // SRWLOCK, initialised by zero
#else
    // A free lock is taken with one compare-and-swap, inline; a waiter sleeps on the state word, and
    // only an unlock that saw a sleeper pays for the wake.
    static constexpr int kFree = 0;
    static constexpr int kLocked = 1;
    static constexpr int kContended = 2;
    void LockSlow();
    std::atomic<int> state_{kFree};
#endif
};

// Recursive mutex, as a Win32 critical section is (which it is on Windows).
class KMBRecursiveMutex {
public:
#ifdef _WIN32
    KMBRecursiveMutex();
    ~KMBRecursiveMutex();
    void lock();
    void unlock();
    bool try_lock();
#else
    KMBRecursiveMutex() = default;
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool try_lock() { return m_.try_lock(); }
#endif
    KMBRecursiveMutex(const KMBRecursiveMutex&) = delete;
    KMBRecursiveMutex& operator=(const KMBRecursiveMutex&) = delete;

private:
#ifdef _WIN32
    alignas(8) unsigned char cs_[40];  // CRITICAL_SECTION
#else
    std::recursive_mutex m_;
#endif
};

// Reader/writer lock: many readers or one writer.
class KMBSharedMutex {
public:
    KMBSharedMutex() = default;
    KMBSharedMutex(const KMBSharedMutex&) = delete;
    KMBSharedMutex& operator=(const KMBSharedMutex&) = delete;

#ifdef _WIN32
    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();
#else
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    void lock_shared() { m_.lock_shared(); }
    void unlock_shared() { m_.unlock_shared(); }
#endif

private:
#ifdef _WIN32
    void* srw_ = nullptr;
#else
    std::shared_mutex m_;
#endif
};

// Condition variable over a KMBMutex held by a std::unique_lock. Wakes may be spurious: the predicate
// forms re-test.
class KMBCondVar {
public:
    KMBCondVar() = default;
    KMBCondVar(const KMBCondVar&) = delete;
    KMBCondVar& operator=(const KMBCondVar&) = delete;

    void notify_one();
    void notify_all();
    void wait(std::unique_lock<KMBMutex>& lock);
    // False when the time ran out.
    bool wait_ms(std::unique_lock<KMBMutex>& lock, uint32_t ms);

    template <typename Pred>
    void wait(std::unique_lock<KMBMutex>& lock, Pred pred)
    {
        while (!pred()) wait(lock);
    }

    // The predicate's last value: false only when ms passed with it false.
    template <typename Pred>
    bool wait_for(std::unique_lock<KMBMutex>& lock, uint32_t ms, Pred pred)
    {
        const uint64_t deadline = KMBSteadyMs() + ms;
        while (!pred()) {
            uint64_t now = KMBSteadyMs();
            if (now >= deadline) return false;
            wait_ms(lock, static_cast<uint32_t>(deadline - now));
        }
        return true;
    }

    // Monotonic real-time milliseconds, the base of the timed waits.
    static uint64_t KMBSteadyMs();

private:
#ifdef _WIN32
    void* cv_ = nullptr;  // CONDITION_VARIABLE, initialised by zero
#else
    std::condition_variable_any cv_;
#endif
};

// An event in the Win32 sense: set wakes the waiters; an auto-reset event lets exactly one waiter through
// per set and clears itself, a manual-reset event stays set until Reset.
class KMBEvent {
public:
    explicit KMBEvent(bool manualReset = false, bool initiallySet = false)
        : manual_(manualReset), set_(initiallySet)
    {
    }
    KMBEvent(const KMBEvent&) = delete;
    KMBEvent& operator=(const KMBEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet();
    void Wait();
    // True when the event was (or became) set within ms; 0 only tests it.
    bool WaitMs(uint32_t ms);

private:
    KMBMutex m_;
    KMBCondVar cv_;
    const bool manual_;
    bool set_;
};

// Real-time sleep of the calling thread (the clock seam's real clock sleeps through it).
void KMBNativeSleepMs(uint32_t ms);
