#include "windows/app/functions/LaserActionThread.h"

#include "windows/app/functions/CPresenterDigitalLaser.h"

LaserActionThread::LaserActionThread(CPresenterDigitalLaser* owner)
    : OSThread("LaserActionThread"), m_owner(owner)
{
}

void LaserActionThread::Run()
{
    RunLoop([this] { return m_owner->CircleActionThread(); });
}
