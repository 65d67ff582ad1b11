// The calls the device link makes on the program's function manager.
#pragma once

class DeviceMgr;

class IFunctionMgr {
public:
    virtual ~IFunctionMgr() = default;

    // Keeps the device manager for the mouse mode and heart-ban flag.
    virtual void BindDeviceMgr(DeviceMgr* deviceMgr) = 0;
    // Creates the functions' windows.
    virtual void CreateFunctions() = 0;
    // Queues a stop of the current function; force makes the hide unconditional.
    virtual void StopFunction(int force) = 0;
};
