// "LaserActionThread": runs the laser's command queue.
#pragma once

#include "core/OSThread.h"

class CPresenterDigitalLaser;

class LaserActionThread : public OSThread {
public:
    explicit LaserActionThread(CPresenterDigitalLaser* owner);
    void Run() override;

private:
    CPresenterDigitalLaser* m_owner;
};
