#include "windows/app/functions/KeyboardHook.h"

#include <atomic>
#include <mutex>

#include "core/KMBSync.h"
#include "windows/app/functions/CBlankScreenUI.h"
#include "windows/app/functions/CustomKeyActions.h"
#include "windows/app/functions/KeyNames.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"
#include "windows/plugins/hook/Hook.h"
#include "windows/ui/UIlib.h"

namespace {

struct HookLibrary {
    HMODULE module = nullptr;
    SetHookProc setHook = nullptr;
    SetIsPressFunAndUpProc setPressFunAndUp = nullptr;
    ReleaseHookProc releaseHook = nullptr;
};

// Loaded once and kept until the process ends; the calls into it run outside the lock.
KMBMutex g_hookLock;
HookLibrary g_hook;

std::atomic<DuiLib::CControlUI*> g_captureLabel{nullptr};

template <class Proc>
Proc Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

HookLibrary LoadHookLibrary()
{
    std::lock_guard<KMBMutex> guard(g_hookLock);
    if (g_hook.module == nullptr) {
        // By its full path: a library of that name elsewhere on the search path must not be taken.
        const std::wstring folder = GetModuleDir();
        if (folder.empty()) return g_hook;
        HMODULE module = LoadLibraryW((folder + L"\\Hook.dll").c_str());
        if (module == nullptr) return g_hook;
        g_hook.module = module;
        g_hook.setHook = Export<SetHookProc>(module, "SetHook");
        g_hook.setPressFunAndUp = Export<SetIsPressFunAndUpProc>(module, "SetIsPressFunAndUp");
        g_hook.releaseHook = Export<ReleaseHookProc>(module, "ReleaseHook");
    }
    return g_hook;
}

HookLibrary LoadedHookLibrary()
{
    std::lock_guard<KMBMutex> guard(g_hookLock);
    return g_hook;
}

bool IsCapturing()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    if (!config->IsKeyCapturing()) return false;
    if (config->GetCustomKey(config->GetCustomKeyVariant()) != KMB_CUSTOM_KEYBORD) return false;
    HWND main = GetMainWindowHandle();
    return main != nullptr && IsWindowVisible(main);
}

bool AsyncKeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

struct ModifierTest {
    int vk[2];
    int code;
    const char* name;
};

// In this order, each hit overriding the one before: the side-specific tests come last and win.
const ModifierTest kModifierTests[] = {
    {{VK_CONTROL, 0}, VK_CONTROL, "VK_CONTROL"},
    {{VK_SHIFT, 0}, VK_SHIFT, "VK_SHIFT"},
    {{VK_MENU, 0}, VK_MENU, "VK_MENU"},
    {{VK_LWIN, VK_RWIN}, VK_LWIN, "VK_LWIN || VK_RWIN"},
    {{VK_LCONTROL, VK_RCONTROL}, VK_LCONTROL, "VK_LCONTROL || VK_RCONTROL"},
    {{VK_LSHIFT, VK_RSHIFT}, VK_LSHIFT, "VK_LSHIFT || VK_RSHIFT"},
    {{VK_LMENU, VK_RMENU}, VK_LMENU, "VK_LMENU || VK_RMENU"},
};

const wchar_t* ModifierPrefix(int modifier)
{
    switch (modifier) {
        case VK_SHIFT:
        case VK_LSHIFT:
            return L"Shift";
        case VK_CONTROL:
        case VK_LCONTROL:
            return L"Ctrl";
        case VK_MENU:
        case VK_LMENU:
            return L"Alt";
        case VK_LWIN:
            return L"Win";
        default:
            return nullptr;
    }
}

bool Combines(int vk)
{
    return (vk >= VK_F1 && vk <= VK_F24) || (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') ||
           (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9);
}

}  // namespace

void SetHookDll()
{
    const HookLibrary hook = LoadHookLibrary();
    if (hook.setHook && hook.setHook(KeyboardProc)) WriteLog(KMB_LOG_INFO, "SetHook DLL");
}

void SetHookPressFunAndUp(bool flag)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    if (config->GetDeviceVariant() != 0 || config->IsMouseDevice()) return;
    const HookLibrary hook = LoadHookLibrary();
    if (hook.setPressFunAndUp) hook.setPressFunAndUp(flag);
}

void CloseCutomFunion()
{
    const HookLibrary hook = LoadedHookLibrary();
    if (!hook.releaseHook) return;
    hook.releaseHook();
    WriteLog(KMB_LOG_INFO, "CloseCutomFunion() ReleaseHook DLL");
}

int KeyboardProc(int code, WPARAM message, LPARAM record)
{
    if (code < 0) return 1;
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && record != 0) {
        const int vk = static_cast<int>(*reinterpret_cast<const DWORD*>(record));
        // Keys are logged only while the user is entering a combination: logging every key would
        // record whatever they type.
        if (IsCapturing()) WriteLog(KMB_LOG_INFO, "KeyboardProc WM_KEYDOWN :%d", vk);
        HideBlankScreen();
        CustomKeyBoard(message, vk);
    }
    return 1;
}

KeyCombination CaptureKeyCombination(int vk, const std::function<bool(int vk)>& isDown)
{
    KeyCombination combination;
    for (const ModifierTest& test : kModifierTests) {
        const bool held = isDown(test.vk[0]) || (test.vk[1] != 0 && isDown(test.vk[1]));
        if (!held) continue;
        combination.modifier = test.code;
        WriteLog(KMB_LOG_INFO, "GetAsyncKeyState %s", test.name);
    }

    wchar_t name[kKeyNameSize] = {};
    GetKeyName(vk, name, kKeyNameSize);
    const wchar_t* prefix = ModifierPrefix(combination.modifier);
    if (prefix != nullptr && Combines(vk)) {
        combination.text = std::wstring(prefix) + L" + " + name;
        combination.key = vk;
    } else {
        // A modifier without a key that combines (the modifier itself, say) keeps the modifier alone.
        combination.text = name;
        combination.key = prefix != nullptr ? -1 : vk;
    }
    return combination;
}

void CustomKeyBoard(WPARAM message, int vk)
{
    (void)message;
    if (!IsCapturing()) return;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const int variant = config->GetCustomKeyVariant();
    const KeyCombination combination = CaptureKeyCombination(vk, AsyncKeyDown);
    config->SetKeybordValue1(combination.modifier, true, variant);
    config->SetKeybordValue2(combination.key, true, variant);
    if (DuiLib::CControlUI* label = g_captureLabel.load()) label->SetText(combination.text.c_str());
    WriteLog(KMB_LOG_INFO, "CustomKeyBoard :%s", WideToAnsi(combination.text).c_str());
}

void SetCustomKeyCaptureLabel(DuiLib::CControlUI* label) { g_captureLabel.store(label); }
