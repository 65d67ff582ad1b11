// "MagnifyActionThread": runs the magnifier's show and hide commands in order.
#pragma once

#include "core/OSThread.h"

class KMBMagnifyManager;

class MagnifyActionThread : public OSThread {
public:
    explicit MagnifyActionThread(KMBMagnifyManager* owner);
    void Run() override;

private:
    KMBMagnifyManager* m_owner;
};
