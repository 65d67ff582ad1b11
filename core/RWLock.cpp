/*
 * Passes each call straight to the KMBSharedMutex: exclusive for writers, shared for readers.
 */
#include "core/RWLock.h"

void RWLock::lock() { m_lock.lock(); }

void RWLock::unlock() { m_lock.unlock(); }

void RWLock::lock_shared() { m_lock.lock_shared(); }

void RWLock::unlock_shared() { m_lock.unlock_shared(); }
