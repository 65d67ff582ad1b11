// Bare critical section with explicit enter/leave, and its scoped guard.
#pragma once

#include "core/KMBSync.h"

class OSMutex {
public:
    OSMutex() = default;
    OSMutex(const OSMutex&) = delete;
    OSMutex& operator=(const OSMutex&) = delete;

    // The lock is ready from construction; Init and Delete stay for callers written
    // against the Win32 pairing and do nothing.
    void Init();
    void Delete();
    void Enter();
    void Leave();

private:
    KMBRecursiveMutex m_cs;
};

class CAutoLock {
public:
    // A null mutex is allowed: then nothing is locked.
    explicit CAutoLock(OSMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex) m_mutex->Enter();
    }
    ~CAutoLock()
    {
        if (m_mutex) m_mutex->Leave();
    }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    OSMutex* m_mutex;
};
