#include "windows/app/bench/PresenterRoad.h"

#include <thread>

#include "core/KMBProtocol.h"
#include "testing/SimulatedReceiver.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/tests/SimulatedHidSeam.h"

using winebench::Fail;
using winebench::WaitFor;

SimulatedReceiver* InstallSimulatedReceiver()
{
    auto* receiver = new SimulatedReceiver;
    auto* seam = new SimulatedHidSeam(*receiver);
    KMBSetHidSeam(seam);
    return receiver;
}

bool LinkPresenter(SimulatedReceiver& receiver)
{
    InitKMBControler();
    g_bIsInitComplete.store(true);
    if (!WaitFor([] { return static_cast<bool>(GetCommandHid()); }, 5000))
        return Fail("receiver was not opened");
    DeviceMgr* devices = ServiceManager::GetInstance()->GetDeviceMgr();
    receiver.SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    receiver.EmitState();
    if (!WaitFor([&] { return devices->GetState() == KMB_STATE_CONNECTED; }, 5000))
        return Fail("receiver did not connect");
    receiver.EmitState();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
}

void PressFun(SimulatedReceiver& receiver, int times, std::chrono::milliseconds gap)
{
    for (int press = 0; press < times; ++press) {
        receiver.EmitKeys(8);
        receiver.EmitKeys(0);
        std::this_thread::sleep_for(gap);
    }
}
