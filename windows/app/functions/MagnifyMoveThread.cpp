#include "windows/app/functions/MagnifyMoveThread.h"

#include "windows/app/functions/KMBMagnifyManager.h"

MagnifyMoveThread::MagnifyMoveThread(KMBMagnifyManager* owner) : OSThread("MagnifyMoveThread"), m_owner(owner)
{
}

void MagnifyMoveThread::Run()
{
    RunLoop([this] { return m_owner->MoveStep(); });
}
