// The factory-reset confirmation: a small modal window that, on consent, puts the factory copy
// "InitConfig.ini" in place of "config.ini" and tells the main window.
#pragma once

#include <windows.h>

#include <functional>

#include "windows/ui/UIlib.h"

class RecoverSysSetUI : public DuiLib::WindowImplBase {
public:
    explicit RecoverSysSetUI(LPCWSTR skinFile = L"RecoverSysSetUI.xml");

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Replaces config.ini in the program folder with InitConfig.ini from there; without the factory
    // file nothing changes. Returns 1.
    static int ResetConfig();
    // After the window closed: the user confirmed.
    bool IsConfirmed() const { return m_bConfirmed; }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skinFile; }
    LPCWSTR GetWindowClassName() const override { return L"RecoverSysSetUI"; }
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    DuiLib::CDuiString m_skinFile;
    DuiLib::CControlUI* m_pBackground = nullptr;
    DuiLib::CButtonUI* m_pNoBnt = nullptr;
    DuiLib::CButtonUI* m_pYesBnt = nullptr;
    DuiLib::CLabelUI* m_pTipText = nullptr;
    bool m_bConfirmed = false;
};

// What the device-setting page's reset sends the receiver: the pointer-speed command (dpi, rate).
using SensitivitySender = std::function<int(int dpi, int rate)>;

// The pointer-speed slider's range, MouseDPI.
constexpr int kPointerSpeedMin = 0;
constexpr int kPointerSpeedMax = 80;

// The pointer speed (kept within the slider's range) as the connected kind takes it: DPI 2 x v + 80 at
// rate 20 for a mouse, 110 - v at rate 100 for a presenter, nothing for neither; logged as sent.
void SendPointerSpeed(int speed, const SensitivitySender& send);

// The reset after a confirmation: the first-run defaults, the settings model reloaded, the pointer speed
// sent to the connected device and the custom-key actions of both kinds set back.
void ApplyFactoryReset(const SensitivitySender& send);
// The device-setting page's factory reset: asks over parent, then ApplyFactoryReset. False when refused.
bool RunFactoryReset(HWND parent, const SensitivitySender& send);
