/*
 * Hands the owner's MoveStep to RunLoop; the borrowed owner must outlive the thread.
 */
#include "windows/app/MagnifyMoveThread.h"

#include "windows/app/KMBMagnifyManager.h"

MagnifyMoveThread::MagnifyMoveThread(KMBMagnifyManager* owner) : OSThread("MagnifyMoveThread"), m_owner(owner)
{
}

void MagnifyMoveThread::Run()
{
    RunLoop([this] { return m_owner->MoveStep(); });
}
