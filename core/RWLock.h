// Slim reader/writer lock (not recursive) with scoped read and write guards.
#pragma once

#include "core/KMBSync.h"

// Each lock needs the unlock of its own kind: unlock after lock, unlock_shared after lock_shared.
// The guards below keep that pairing on every way out of a scope.
class RWLock {
public:
    RWLock() = default;
    RWLock(const RWLock&) = delete;
    RWLock& operator=(const RWLock&) = delete;

    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

private:
    KMBSharedMutex m_lock;
};

// Holds a reference, so the RWLock must outlive the guard. A thread must not open a WriteLockGuard
// on the same lock while this lives: the writer would wait for its own reader.
class ReadLockGuard {
public:
    explicit ReadLockGuard(RWLock& lock) : m_lock(lock) { m_lock.lock_shared(); }
    ~ReadLockGuard() { m_lock.unlock_shared(); }
    ReadLockGuard(const ReadLockGuard&) = delete;
    ReadLockGuard& operator=(const ReadLockGuard&) = delete;

private:
    RWLock& m_lock;
};

class WriteLockGuard {
public:
    explicit WriteLockGuard(RWLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~WriteLockGuard() { m_lock.unlock(); }
    WriteLockGuard(const WriteLockGuard&) = delete;
    WriteLockGuard& operator=(const WriteLockGuard&) = delete;

private:
    RWLock& m_lock;
};
