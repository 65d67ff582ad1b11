#include "core/OSThread.h"

OSThread::OSThread(const char* name) : m_name(name ? name : "KMB_Thread") {}

OSThread::~OSThread()
{
    // A std::thread must not be destroyed joinable; the thread itself is left alone.
    if (m_thread.joinable()) m_thread.detach();
}

void OSThread::Start()
{
    if (m_thread.joinable()) {
        if (m_running.load()) return;
        m_thread.join();
    }
    m_stop.store(0);
    m_running.store(true);
    m_thread = std::thread(&OSThread::ThreadProc, this);
}

void OSThread::Stop()
{
    m_stop.store(1);
    if (!m_thread.joinable()) return;
    // Stop from inside Run: the loop sees the flag; joining itself would deadlock.
    if (m_thread.get_id() == std::this_thread::get_id()) return;
    m_thread.join();
}

void OSThread::ThreadProc()
{
    Run();
    m_running.store(false);
}
