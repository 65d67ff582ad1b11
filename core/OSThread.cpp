/*
 * Runs Run on a KMBThread and keeps m_stop in step with it: 0 from Start, 1 once stopping or
 * ended. The thread's lambda holds this, so the object must outlive a Run that was let go.
 */
#include "core/OSThread.h"

OSThread::OSThread(const char* name) : m_name(name ? name : "KMB_Thread") {}

OSThread::~OSThread()
{
    // m_thread's destructor does the bounded wait; the flag ends a RunLoop meanwhile.
    m_stop.store(1);
}

void OSThread::Start()
{
    if (m_thread.Running()) return;
    m_stop.store(0);
    if (!m_thread.Start(m_name.c_str(), [this](KMBThread&) { Run(); })) m_stop.store(1);
}

void OSThread::Stop()
{
    m_stop.store(1);
    m_thread.RequestStop();
    if (m_thread.IsCurrentThread()) return;
    // Each round waits about 49.7 days at most, so the loop makes the wait unlimited.
    while (!m_thread.Join(UINT32_MAX)) {
    }
}

bool OSThread::Stop(uint32_t limitMs)
{
    m_stop.store(1);
    m_thread.RequestStop();
    if (m_thread.IsCurrentThread()) return false;
    if (m_thread.Join(limitMs)) return true;
    m_thread.Detach();
    return false;
}

bool OSThread::WaitEnd(uint32_t limitMs)
{
    if (m_thread.IsCurrentThread()) return false;
    if (m_thread.Join(limitMs)) {
        m_stop.store(1);
        return true;
    }
    // Time is up: request a stop, test once and let the thread go.
    return Stop(0);
}
