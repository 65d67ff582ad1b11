/*
 * Turns the key, button and motion values of the presenter remote and the wireless mouse into
 * commands for the function manager. The same value can be reported repeatedly while a key is
 * held, so the handlers keep pressed flags that make a press act once or let a long hold act
 * differently. DealDoKeyOpen handles the release and clears those flags for the next press. Key
 * records go through PushKeyCmd, while motion is passed on directly. Bind has to come first, as
 * nothing is pushed without a function manager. Page holds, size steps and the mirror key all
 * share the clock m_lastKeyTime.
 */
#include "windows/app/functions/CPresenterService.h"

#include <windows.h>

#include "core/KMBClock.h"
#include "core/KMBProtocol.h"
#include "core/KMBSingleton.h"
#include "windows/app/functions/AppActions.h"
#include "windows/app/functions/CustomKeyActions.h"
#include "windows/app/functions/FunctionMgr.h"
#include "windows/app/functions/PresentationControl.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/InputSeam.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBLog.h"

namespace {

// Page up tests with >= and page down with >, so in whole milliseconds both holds act from 1001
// on.
constexpr uint64_t kPageUpHoldMs = 1001;
constexpr uint64_t kPageDownHoldMs = 1000;
constexpr uint64_t kSizeStepMs = 50;
constexpr uint64_t kMirrorRepeatMs = 1000;
constexpr uint64_t kActivationGapMs = 2000;

constexpr int kHideMainAndBlank = KMB_KEY_HIDE_MAIN_WINDOW | KMB_KEY_HIDE_BLANK_SCREEN;

// Key byte values.
constexpr int kKeyPageUp = 1;
constexpr int kKeyPageDown = 2;
constexpr int kKeyDo = 4;
// Combinations are sums of the single keys: 5 is Do (4) plus page up (1), 10 is Fun (8) plus page
// down (2), 12 is Fun plus Do.
constexpr int kKeyDoUp = 5;
constexpr int kKeyDoDown = 6;
constexpr int kKeyFun = 8;
constexpr int kKeyFunUp = 9;
constexpr int kKeyFunDown = 10;
constexpr int kKeyFunDo = 12;

// Mouse-key byte values.
constexpr int kMouseRight = 1;
constexpr int kMouseFast = 4;
constexpr int kMouseAccessory1 = 8;
constexpr int kMouseAccessory2 = 16;
constexpr int kMouseAccessory3 = 32;
constexpr int kMouseWheelForward = 64;
constexpr int kMouseWheelBack = 128;
// Wheel and accessory 1 together: 64 + 8 = 72 forward, 128 + 8 = 136 back.
constexpr int kMouseWheelForwardAccessory1 = 72;
constexpr int kMouseWheelBackAccessory1 = 136;

}  // namespace

CPresenterService* CPresenterService::GetInstance() { return KMBSingleton<CPresenterService>::GetInstance(); }

void CPresenterService::DeleteInstance() { KMBSingleton<CPresenterService>::Release(); }

// Counting from construction keeps a release in the first two seconds from activating a window.
CPresenterService::CPresenterService() : m_lastActivation(KMBNowMs()) {}

void CPresenterService::Bind(IFunctionMgr* functionMgr, DeviceMgr* deviceMgr)
{
    // Null if the object is not a FunctionMgr, which turns off pushing and motion just as an
    // unbound service does.
    m_functionMgr = dynamic_cast<FunctionMgr*>(functionMgr);
    m_deviceMgr = deviceMgr;
}

int CPresenterService::DevType() { return m_deviceMgr ? m_deviceMgr->GetDevType() : KMB_PRESENTER; }

void CPresenterService::PushKeyCmd(int cmdId, int devType, int key, int kind, int conditional, int mouseMode,
                                   int flags, int reserved, int setDoDirection, int stopCurrent)
{
    // Tested before the record is allocated, as there would be nobody to hand it to.
    if (m_functionMgr == nullptr) return;
    auto* info = new KeyCmdInfo;
    info->key = key;
    info->kind = kind;
    info->conditional = static_cast<uint8_t>(conditional);
    info->mouseMode = mouseMode;
    // flags packs three bytes: bits 0 to 7, 8 to 15 and 16 to 23. For example, 0x010001 sets
    // hideMainWindow and hideBlankScreen to 1 and showToolTip to 0.
    info->hideMainWindow = static_cast<uint8_t>(flags & 0xFF);
    info->showToolTip = static_cast<uint8_t>((flags >> 8) & 0xFF);
    info->hideBlankScreen = static_cast<uint8_t>((flags >> 16) & 0xFF);
    info->reserved = reserved;
    info->setDoDirection = setDoDirection;
    info->stopCurrent = stopCurrent;
    m_functionMgr->PushPlayOrStopCmd(cmdId, devType, info);
}

void CPresenterService::PushKey(int cmdId, int key, int kind, int conditional, int mouseMode, int flags,
                                int setDoDirection, int stopCurrent)
{
    PushKeyCmd(cmdId, DevType(), key, kind, conditional, mouseMode, flags, 0, setDoDirection, stopCurrent);
}

void CPresenterService::ExitCurrentMode(int)
{
    WriteLog(KMB_LOG_DEBUG, "CPresenterService::ExitCurrentMode()");
}

// Presenter

void CPresenterService::DealWithPresenterKeyValue(int key, int dx, int dy)
{
    switch (key) {
        case kKeyPageUp:
            DealWithPageUp();
            break;
        case kKeyPageDown:
            DealWithPageDown();
            break;
        case kKeyDo:
            DealWithDoKey();
            break;
        case kKeyDoUp:
            DealWithSetDoUp(key);
            break;
        case kKeyDoDown:
            DealWithSetDoDown(key);
            break;
        case kKeyFun:
            DealWithFunKey();
            break;
        case kKeyFunUp:
        case kKeyFunDown:
        case kKeyFunDo:
            DealWithFunCombination(key);
            break;
        default:
            // Zero and any unlisted value count as a release.
            DealDoKeyOpen(key, 0);
            break;
    }
    if (dx == 0 && dy == 0) return;
    if (key == kKeyPageDown) {
        // Motion with page down held moves the system cursor, not the current function, and is
        // dropped until the custom action is done.
        if (CPresenterConfig::GetInstance()->IsCustomActionDone()) MoveSystemCursor(dx, dy);
    } else {
        Move(key, dx, dy);
    }
}

// The first report pushes the key and starts the clock. Later ones only measure the hold, and once
// it is long enough each further report pushes the full-screen command.
void CPresenterService::DealWithPageUp()
{
    if (!m_pageUpPressed) {
        WriteLog(KMB_LOG_INFO, "CPresenterService::DealWithPageUp() PageUp");
        m_pageUpPressed = true;
        m_lastKeyTime = KMBNowMs();
        PushKey(CMD_KEY_MSM, kKeyPageUp, 0, 1, 0, kHideMainAndBlank, 0, 1);
        return;
    }
    if (KMBNowMs() - m_lastKeyTime >= kPageUpHoldMs && m_functionMgr) {
        m_functionMgr->PushCmd(DevType(), CMD_PPT_FULLSCREEN);
    }
}

void CPresenterService::DealWithPageDown()
{
    // If the main window cannot be hidden, the press is not recorded either, so the next report of
    // the held key tries again.
    if (!GetDisplayOnTopFlag() && !HideMainWindow()) return;
    if (!m_pageDownPressed) {
        WriteLog(KMB_LOG_INFO, "CPresenterService::DealWithPageDown() PageDown");
        m_pageDownPressed = true;
        m_lastKeyTime = KMBNowMs();
        PushKey(CMD_KEY_MSM, kKeyPageDown, 0, 0, 0, kHideMainAndBlank, 0, 1);
        return;
    }
    if (KMBNowMs() - m_lastKeyTime > kPageDownHoldMs) GetAppActions()->OnPressPageDownKey(0);
}

void CPresenterService::DealWithDoKey()
{
    if (m_doPressed) return;
    WriteLog(KMB_LOG_INFO, "DealWithDoKey Press Do Key");
    // Besides blocking repeats, this tells DealDoKeyOpen that there is a function to stop at the
    // release.
    m_doPressed = true;
    PushKey(CMD_PLAY_FUNCTION, kKeyDo, 0, 0, 1, kHideMainAndBlank, 0, 0);
}

// Serves both the mouse's Do key and accessory 1. They share m_doPressed, so while one is held the
// other starts nothing.
void CPresenterService::DealWithMouseDoKey(int key, int kind, int mouseMode, int flags)
{
    if (m_doPressed) return;
    WriteLog(KMB_LOG_INFO, "DealWithDoKey Press Do Key");
    m_doPressed = true;
    PushKey(CMD_PLAY_FUNCTION, key, kind, 1, mouseMode, flags, 0, 0);
}

void CPresenterService::DealWithSetDoUp(int key)
{
    m_setDoActive = true;
    const uint64_t now = KMBNowMs();
    // Limits a held key to one step per 50 ms. After a step at 1000, reports at 1020 and 1040 are
    // ignored and one at 1050 steps again. A page key pressed just before delays the first step
    // too, since it sets the same clock.
    if (now - m_lastKeyTime < kSizeStepMs) return;
    PushKey(CMD_KEY_MSM, key, 0, 1, KMB_MOUSE_MODE_UNCHANGED, kHideMainAndBlank, 1, 0);
    m_lastKeyTime = now;
}

void CPresenterService::DealWithSetDoDown(int key)
{
    m_setDoActive = true;
    const uint64_t now = KMBNowMs();
    if (now - m_lastKeyTime < kSizeStepMs) return;
    // Direction 2 is down; DealWithSetDoUp sends 1.
    PushKey(CMD_KEY_MSM, key, 0, 1, KMB_MOUSE_MODE_UNCHANGED, kHideMainAndBlank, 2, 0);
    m_lastKeyTime = now;
}

void CPresenterService::DealWithFunKey()
{
    if (m_funPressed) return;
    WriteLog(KMB_LOG_INFO, "DealWithFunKey Press Fun Key");
    PushKey(CMD_KEY_MSM, kKeyFun, 0, 1, 0, kHideMainAndBlank | KMB_KEY_SHOW_TOOL_TIP, 0, 1);
    m_funPressed = true;
    // Lets this new press send the Fun+Up hook once more.
    m_funUpHookSent = false;
}

void CPresenterService::DealWithFunCombination(int key)
{
    WriteLog(KMB_LOG_DEBUG,
             "CPresenterService::DealWithPresenterKeyValue 按下Fun+Up 或 Fun+Down 或 Fun+Do 组合键");
    // Marks Fun as held, so a plain Fun report that follows before the release does not push the
    // Fun key. Fun+Down and Fun+Do do nothing more here.
    m_funPressed = true;
    if (key == kKeyFunUp && !m_funUpHookSent) {
        m_funUpHookSent = true;
        GetAppActions()->SetHookPressFunAndUp(true);
    }
}

// Wireless mouse

void CPresenterService::DealWithMouseKeyValue(int key, int mouseKey, int dx, int dy)
{
    // Cleared for any key or button; the size steps and DealWithKey6 below set it again. The first
    // matching branch wins, so their order decides when several values are set.
    if (key != 0 || mouseKey != 0) m_setDoActive = false;
    int moveKey = key;
    if (mouseKey == kMouseRight) {
        DealWithRightKey();
    } else if (mouseKey == kMouseAccessory1) {
        DealWithMouseDoKey(0, kMouseAccessory1, 1, kHideMainAndBlank);
        // The annotation draws while the accessory key is held.
        moveKey = kKeyFun;
    } else if (mouseKey == kMouseAccessory2) {
        DealWithPageDownCustom(kMouseAccessory2);
    } else if (mouseKey == kMouseAccessory3) {
        DealWithMirrorKey();
    } else if (key == kKeyPageDown && (mouseKey == kMouseWheelForward || mouseKey == kMouseWheelBack)) {
        // Leaves before the motion below, so turning the wheel with page down held does nothing at
        // all.
        return;
    } else if (key == kKeyFun) {
        DealWithFunKey();
    } else if (mouseKey == kMouseFast) {
        DealWithKey6();
    } else if (key == kKeyDo) {
        DealWithMouseDoKey(kKeyDo, 0, 0, KMB_KEY_HIDE_BLANK_SCREEN);
    } else if (key == kKeyPageUp) {
        DealWithPageUp();
    } else if (key == kKeyPageDown) {
        DealWithPageDownCustom(kKeyPageDown);
    } else if (key == 0 && mouseKey == kMouseWheelForwardAccessory1) {
        DealWithSetDoUp(kMouseWheelForwardAccessory1);
    } else if (key == 0 && mouseKey == kMouseWheelBackAccessory1) {
        DealWithSetDoDown(kMouseWheelBackAccessory1);
    } else if (key == 0 && mouseKey == 0) {
        // Only a report with both values zero is a release. Other unlisted combinations change no
        // flag, though their motion is still passed on.
        DealDoKeyOpen(0, 1);
    }
    if (dx != 0 || dy != 0) Move(moveKey, dx, dy);
}

void CPresenterService::DealWithRightKey()
{
    // No flag is set for this button, so each report while it is held pushes another stop, except
    // while Fun is held.
    if (m_funPressed) return;
    WriteLog(KMB_LOG_DEBUG, "DealWithRightKey Press Right Key");
    PushKey(CMD_STOP_FUNCTION, kKeyPageUp, 0, 1, 0, kHideMainAndBlank, 0, 1);
}

void CPresenterService::DealWithPageDownCustom(int kind)
{
    // Shared with DealWithKey6: whichever acts first blocks the other until the release.
    if (m_customPressed) return;
    // The blank-screen action shows or hides the cover itself, at once: the record's hide, run later on
    // the function manager's thread, would take a cover it just showed away again.
    const bool blankScreenAction =
        CPresenterConfig::GetInstance()->GetCustomKey(1) == KMB_CUSTOM_BLANK_SCREEN;
    PushKey(CMD_KEY_MSM, 0, kind, 1, 0, blankScreenAction ? KMB_KEY_HIDE_MAIN_WINDOW : kHideMainAndBlank, 0,
            1);
    GetAppActions()->OnPressPageDownKey(1);
    m_customPressed = true;
}

void CPresenterService::DealWithMirrorKey()
{
    const uint64_t now = KMBNowMs();
    // A press soon after the last one is ignored. After one accepted at 5000, a new press at 5600
    // does nothing, but acts if it is still held at 6000. While the button stays held, the clock
    // is renewed about once a second without a second command.
    if (now - m_lastKeyTime < kMirrorRepeatMs || m_funPressed) return;
    if (!m_mirrorPressed) {
        PushKey(CMD_KEY_MSM, kMouseAccessory3, 0, 1, 0, kHideMainAndBlank, 0, 1);
        if (m_functionMgr) m_functionMgr->PushCmd(DevType(), CMD_MIRROR_SCREEN);
        m_mirrorPressed = true;
    }
    m_lastKeyTime = now;
}

void CPresenterService::DealWithKey6()
{
    m_setDoActive = true;
    if (m_funPressed || m_customPressed) return;
    WriteLog(KMB_LOG_INFO, "CPresenterService::DealWithKey6 Key6");
    PushKey(CMD_PLAY_FUNCTION, 0, kMouseFast, 1, 0, kHideMainAndBlank, 0, 1);
    m_customPressed = true;
}

// Release and motion

void CPresenterService::DealDoKeyOpen(int key, int isMouse)
{
    const uint64_t now = KMBNowMs();
    // Only a release after Fun or a page key activates the foreground window, at most once in two
    // seconds. A release that arrives while the activation is running skips it but still clears
    // the flags below.
    if (!m_releaseBusy && now - m_lastActivation > kActivationGapMs &&
        (m_funPressed || m_pageUpPressed || m_pageDownPressed)) {
        WriteLog(KMB_LOG_INFO, "CPresenterService::DealDoKeyOpen begin");
        m_releaseBusy = true;
        ActivateForegroundWindow();
        WriteLog(KMB_LOG_INFO, "CPresenterService::DealDoKeyOpen end");
        m_releaseBusy = false;
        // Read again after the call, so the gap counts from the end of the activation.
        m_lastActivation = KMBNowMs();
    }

    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->SetPPTActionDone(false);
    config->SetCustomActionDone(false);
    m_pageUpPressed = false;
    m_pageDownPressed = false;
    m_funPressed = false;
    m_customPressed = false;
    m_mirrorPressed = false;
    GetAppActions()->SetKeyDirection(0);
    SetDisplayOnTopFlag(0);
    m_funUpHookSent = false;

    // Reports with nothing held come here too, and without a Do press they push no stop. The
    // annotation is left out so that its drawing stays on screen when Do is released. This must
    // run before m_doPressed is cleared.
    if (m_doPressed && m_functionMgr && m_functionMgr->GetSwitchFunction() != KMB_FUNCTION_POSTIL) {
        PushKey(CMD_STOP_FUNCTION, key, 0, isMouse, 0, 0, 0, 0);
    }
    m_setDoActive = false;
    m_doPressed = false;
}

// Motion that arrives while the function is not fully shown is dropped, not kept for later.
void CPresenterService::Move(int key, int dx, int dy)
{
    if (m_functionMgr && m_functionMgr->GetShowing() == KMB_SHOWING_SHOWN) {
        m_functionMgr->Move(DevType(), key, dx, dy);
    }
}

void CPresenterService::MoveSystemCursor(int dx, int dy)
{
    IKMBCursor* cursor = KMBGetCursor();
    POINT point{};
    // If the position cannot be read nothing moves; stepping from the zeroed point would throw the
    // cursor to the origin.
    if (cursor->GetPos(&point)) cursor->SetPos(point.x + dx, point.y + dy);
}
