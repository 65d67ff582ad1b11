#include "windows/app/functions/MagnifyActionThread.h"

#include "windows/app/functions/KMBMagnifyManager.h"

MagnifyActionThread::MagnifyActionThread(KMBMagnifyManager* owner)
    : OSThread("MagnifyActionThread"), m_owner(owner)
{
}

void MagnifyActionThread::Run()
{
    RunLoop([this] { return m_owner->CircleActionThread(); });
}
