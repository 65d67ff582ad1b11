/*
 * Passes each call straight on to the KMBRecursiveMutex member.
 */
#include "core/CriticalSection.h"

void CriticalSection::Lock() { m_cs.lock(); }

void CriticalSection::Unlock() { m_cs.unlock(); }
