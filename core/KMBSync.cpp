/*
 * Implements the library's locks, waits and sleeps twice, over Win32 calls or over the standard
 * library, and then builds KMBEvent once on top of both. A condition variable releases the
 * caller's KMBMutex while the thread sleeps and holds it again on return, so each wait needs a
 * unique_lock that already owns the mutex. KMBEvent changes its flag under that same mutex, so a
 * Set cannot slip in unseen between a waiter's test and its sleep.
 */
#include "core/KMBSync.h"

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

#ifdef _WIN32

// The classes store these objects in a plain void* and the helpers below cast its address; a
// larger system type would make the calls write past the member.
static_assert(sizeof(SRWLOCK) == sizeof(void*), "SRWLOCK kept as one pointer");
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*), "CONDITION_VARIABLE kept as one pointer");

namespace {
inline PSRWLOCK Srw(void** p) { return reinterpret_cast<PSRWLOCK>(p); }
inline PCONDITION_VARIABLE Cv(void** p) { return reinterpret_cast<PCONDITION_VARIABLE>(p); }
}  // namespace

void KMBMutex::lock() { AcquireSRWLockExclusive(Srw(&srw_)); }
void KMBMutex::unlock() { ReleaseSRWLockExclusive(Srw(&srw_)); }
bool KMBMutex::try_lock() { return TryAcquireSRWLockExclusive(Srw(&srw_)) != 0; }

static_assert(sizeof(CRITICAL_SECTION) <= 40 && alignof(CRITICAL_SECTION) <= 8, "CRITICAL_SECTION storage");

namespace {
inline LPCRITICAL_SECTION Cs(unsigned char* p) { return reinterpret_cast<LPCRITICAL_SECTION>(p); }
}  // namespace

KMBRecursiveMutex::KMBRecursiveMutex() { InitializeCriticalSection(Cs(cs_)); }
KMBRecursiveMutex::~KMBRecursiveMutex() { DeleteCriticalSection(Cs(cs_)); }
void KMBRecursiveMutex::lock() { EnterCriticalSection(Cs(cs_)); }
void KMBRecursiveMutex::unlock() { LeaveCriticalSection(Cs(cs_)); }
bool KMBRecursiveMutex::try_lock() { return TryEnterCriticalSection(Cs(cs_)) != 0; }

void KMBSharedMutex::lock() { AcquireSRWLockExclusive(Srw(&srw_)); }
void KMBSharedMutex::unlock() { ReleaseSRWLockExclusive(Srw(&srw_)); }
void KMBSharedMutex::lock_shared() { AcquireSRWLockShared(Srw(&srw_)); }
void KMBSharedMutex::unlock_shared() { ReleaseSRWLockShared(Srw(&srw_)); }

void KMBCondVar::notify_one() { WakeConditionVariable(Cv(&cv_)); }
void KMBCondVar::notify_all() { WakeAllConditionVariable(Cv(&cv_)); }

void KMBCondVar::wait(std::unique_lock<KMBMutex>& lock)
{
    // The final 0 tells Windows that the lock is held exclusively, which is the one way KMBMutex
    // takes it.
    SleepConditionVariableSRW(Cv(&cv_), Srw(&lock.mutex()->srw_), INFINITE, 0);
}

bool KMBCondVar::wait_ms(std::unique_lock<KMBMutex>& lock, uint32_t ms)
{
    // INFINITE is all ones: a caller's largest finite wait must not turn into one without end.
    DWORD limit = ms == INFINITE ? INFINITE - 1 : ms;
    return SleepConditionVariableSRW(Cv(&cv_), Srw(&lock.mutex()->srw_), limit, 0) != 0;
}

// The 64-bit count avoids the wrap a 32-bit millisecond count has after about 49.7 days, which
// would upset the deadlines in wait_for.
uint64_t KMBCondVar::KMBSteadyMs() { return GetTickCount64(); }

void KMBNativeSleepMs(uint32_t ms) { Sleep(ms == INFINITE ? INFINITE - 1 : ms); }

#else

void KMBMutex::LockSlow()
{
    // Marked contended, so that the holder's unlock wakes one sleeper; spinning instead only fights the
    // holder for its cache line, and on a busy machine for its core.
    while (state_.exchange(kContended, std::memory_order_acquire) != kFree) {
        // Returns at once if the holder unlocked after the exchange, because the state no longer
        // equals kContended.
        state_.wait(kContended, std::memory_order_relaxed);
    }
}

void KMBCondVar::notify_one() { cv_.notify_one(); }
void KMBCondVar::notify_all() { cv_.notify_all(); }

void KMBCondVar::wait(std::unique_lock<KMBMutex>& lock) { cv_.wait(lock); }

bool KMBCondVar::wait_ms(std::unique_lock<KMBMutex>& lock, uint32_t ms)
{
    // A spurious wake also counts as no_timeout, so true does not prove that the awaited condition
    // holds.
    return cv_.wait_for(lock, std::chrono::milliseconds(ms)) == std::cv_status::no_timeout;
}

uint64_t KMBCondVar::KMBSteadyMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void KMBNativeSleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

#endif

void KMBEvent::Set()
{
    std::lock_guard<KMBMutex> guard(m_);
    set_ = true;
    if (manual_) {
        cv_.notify_all();
    } else {
        cv_.notify_one();
    }
}

void KMBEvent::Reset()
{
    std::lock_guard<KMBMutex> guard(m_);
    set_ = false;
}

bool KMBEvent::IsSet()
{
    std::lock_guard<KMBMutex> guard(m_);
    return set_;
}

void KMBEvent::Wait()
{
    std::unique_lock<KMBMutex> lock(m_);
    cv_.wait(lock, [this] { return set_; });
    // Consumed under the same lock hold that saw it, so two waiters cannot pass on one Set. Two
    // Sets with no wait between them count as one.
    if (!manual_) set_ = false;
}

bool KMBEvent::WaitMs(uint32_t ms)
{
    std::unique_lock<KMBMutex> lock(m_);
    // With ms at 0 the flag is tested once without sleeping; on a time-out there is nothing to
    // consume.
    if (!cv_.wait_for(lock, ms, [this] { return set_; })) return false;
    if (!manual_) set_ = false;
    return true;
}
