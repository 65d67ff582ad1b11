/*
 * Hands the owner's RunPlayOrStopProc to RunLoop; the borrowed owner must outlive the thread.
 */
#include "windows/app/PlayOrStopThread.h"

#include "windows/app/FunctionMgr.h"

PlayOrStopThread::PlayOrStopThread(FunctionMgr* owner) : OSThread("PlayOrStopThread"), m_owner(owner) {}

void PlayOrStopThread::Run()
{
    RunLoop([this] { return m_owner->RunPlayOrStopProc(); });
}
