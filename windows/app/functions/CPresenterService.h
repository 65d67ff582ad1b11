// The key state machine: turns the receiver's repeated key reports into key records for the function
// manager's play/stop queue, run commands and custom key actions. All key calls come from the move
// dispatcher's thread, so the press state needs no lock.
#pragma once

#include <cstdint>

#include "windows/device/IPresenterService.h"

class DeviceMgr;
class FunctionMgr;

// Flag bits of PushKeyCmd.
constexpr int KMB_KEY_HIDE_MAIN_WINDOW = 0x1;
constexpr int KMB_KEY_SHOW_TOOL_TIP = 0x100;
constexpr int KMB_KEY_HIDE_BLANK_SCREEN = 0x10000;

class CPresenterService : public IPresenterService {
public:
    // Made on first use; null once DeleteInstance has run.
    static CPresenterService* GetInstance();
    // At exit.
    static void DeleteInstance();

    CPresenterService();
    ~CPresenterService() override = default;
    CPresenterService(const CPresenterService&) = delete;
    CPresenterService& operator=(const CPresenterService&) = delete;

    void Bind(IFunctionMgr* functionMgr, DeviceMgr* deviceMgr) override;
    void DealWithPresenterKeyValue(int key, int dx, int dy) override;
    void DealWithMouseKeyValue(int key, int mouseKey, int dx, int dy) override;

    // flags: KMB_KEY_HIDE_MAIN_WINDOW, KMB_KEY_SHOW_TOOL_TIP, KMB_KEY_HIDE_BLANK_SCREEN.
    void PushKeyCmd(int cmdId, int devType, int key, int kind, int conditional, int mouseMode, int flags,
                    int reserved, int setDoDirection, int stopCurrent);
    // Any thread; touches no state.
    void ExitCurrentMode(int mode = 0) override;

private:
    int DevType();
    // A record with the device kind now known.
    void PushKey(int cmdId, int key, int kind, int conditional, int mouseMode, int flags, int setDoDirection,
                 int stopCurrent);
    void DealWithPageUp();
    void DealWithPageDown();
    void DealWithDoKey();
    void DealWithMouseDoKey(int key, int kind, int mouseMode, int flags);
    void DealWithSetDoUp(int key);
    void DealWithSetDoDown(int key);
    void DealWithFunKey();
    void DealWithFunCombination(int key);
    void DealWithRightKey();
    void DealWithPageDownCustom(int kind);
    void DealWithMirrorKey();
    void DealWithKey6();
    void DealDoKeyOpen(int key, int isMouse);
    void Move(int key, int dx, int dy);
    void MoveSystemCursor(int dx, int dy);

    FunctionMgr* m_functionMgr = nullptr;
    DeviceMgr* m_deviceMgr = nullptr;

    bool m_doPressed = false;
    // Written, never read.
    bool m_setDoActive = false;
    bool m_funPressed = false;
    bool m_pageUpPressed = false;
    bool m_pageDownPressed = false;
    bool m_funUpHookSent = false;
    bool m_customPressed = false;
    bool m_mirrorPressed = false;
    bool m_releaseBusy = false;
    uint64_t m_lastActivation = 0;
    uint64_t m_lastKeyTime = 0;
};
