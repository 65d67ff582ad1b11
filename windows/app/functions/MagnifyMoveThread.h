// "MagnifyMoveThread": runs the magnifier's motion and size steps.
#pragma once

#include "core/OSThread.h"

class KMBMagnifyManager;

class MagnifyMoveThread : public OSThread {
public:
    explicit MagnifyMoveThread(KMBMagnifyManager* owner);
    void Run() override;

private:
    KMBMagnifyManager* m_owner;
};
