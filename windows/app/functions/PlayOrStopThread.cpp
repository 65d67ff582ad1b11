#include "windows/app/functions/PlayOrStopThread.h"

#include "windows/app/functions/FunctionMgr.h"

PlayOrStopThread::PlayOrStopThread(FunctionMgr* owner) : OSThread("PlayOrStopThread"), m_owner(owner) {}

void PlayOrStopThread::Run()
{
    RunLoop([this] { return m_owner->RunPlayOrStopProc(); });
}
