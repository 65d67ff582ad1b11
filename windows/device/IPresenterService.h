// The calls the device link makes on the program's key state machine, all from the move dispatcher's
// thread; and ExitCurrentMode, which the program's own window and desktop actions make.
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
    // Leaves the current key mode before the program brings a window of its own up or goes to the
    // desktop. Any thread.
    virtual void ExitCurrentMode(int /*mode*/) {}
};
