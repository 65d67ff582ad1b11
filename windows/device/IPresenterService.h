// The calls the device link makes on the program's key state machine. All of them come from the
// move dispatcher's thread.
#pragma once

class DeviceMgr;
class IFunctionMgr;

class IPresenterService {
public:
    virtual ~IPresenterService() = default;

    virtual void Bind(IFunctionMgr* functionMgr, DeviceMgr* deviceMgr) = 0;
    // Key code (bits 0-3 of the key byte) and signed motion of a presenter report.
    virtual void DealWithPresenterKeyValue(int key, int dx, int dy) = 0;
    // The same for a wireless mouse, with its mouse-key byte.
    virtual void DealWithMouseKeyValue(int key, int mouseKey, int dx, int dy) = 0;
};
