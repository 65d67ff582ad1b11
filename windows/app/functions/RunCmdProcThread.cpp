/*
 * Calls the owner's RunCmdProc from its loop, so the owner must outlive the thread.
 */
#include "windows/app/functions/RunCmdProcThread.h"

#include "windows/app/functions/FunctionMgr.h"

RunCmdProcThread::RunCmdProcThread(FunctionMgr* owner) : OSThread("RunCmdProcThread"), m_owner(owner) {}

void RunCmdProcThread::Run()
{
    RunLoop([this] { return m_owner->RunCmdProc(); });
}
