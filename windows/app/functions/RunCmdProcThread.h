// "RunCmdProcThread": runs the function manager's run-command queue (slide show, mirroring).
#pragma once

#include "core/OSThread.h"

class FunctionMgr;

class RunCmdProcThread : public OSThread {
public:
    explicit RunCmdProcThread(FunctionMgr* owner);
    void Run() override;

private:
    FunctionMgr* m_owner;
};
