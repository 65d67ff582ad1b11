// A critical section owned by an object, with its scoped guard.
#pragma once

#include "core/KMBSync.h"

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock();
    void Unlock();

private:
    KMBRecursiveMutex m_cs;
};

// Locks for the length of a scope: the destructor unlocks on each way out, an early return or an
// exception included.
class CLockGuard {
public:
    explicit CLockGuard(CriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~CLockGuard() { m_cs.Unlock(); }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    // Held by reference, so the CriticalSection must outlive the guard.
    CriticalSection& m_cs;
};
