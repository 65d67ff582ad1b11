// "PlayOrStopThread": runs the function manager's play/stop queue.
#pragma once

#include "core/OSThread.h"

class FunctionMgr;

class PlayOrStopThread : public OSThread {
public:
    explicit PlayOrStopThread(FunctionMgr* owner);
    void Run() override;

private:
    FunctionMgr* m_owner;
};
