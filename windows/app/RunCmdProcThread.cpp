/*
 * Hands the owner's RunCmdProc to RunLoop; the borrowed owner must outlive the thread.
 */
#include "windows/app/RunCmdProcThread.h"

#include "windows/app/FunctionMgr.h"

RunCmdProcThread::RunCmdProcThread(FunctionMgr* owner) : OSThread("RunCmdProcThread"), m_owner(owner) {}

void RunCmdProcThread::Run()
{
    RunLoop([this] { return m_owner->RunCmdProc(); });
}
