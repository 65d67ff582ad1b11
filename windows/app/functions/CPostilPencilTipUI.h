// The pen-width tip: a line sample of the pen's width in its colour, centred on the last display for a
// moment after the width changed. Its methods run on its own thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "windows/ui/UIlib.h"

// Sent to the tip after it was shown: note the time and size the sample to the pen width.
constexpr UINT WM_POSTIL_TIP_SHOWN = 20000;

class CPostilPencilTipUI : public DuiLib::WindowImplBase {
public:
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kTimerMs = 500;
    // Shown this long after the last width change.
    static constexpr uint64_t kShowMs = 1500;

    void InitWindow() override;
    // The sample's picture; the same text again (in any case) changes nothing.
    void SetImage(const std::wstring& image);
    void Hide();

    const std::wstring& GetImage() const { return m_image; }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return L"PostilPencilTipUI.xml"; }
    LPCWSTR GetWindowClassName() const override { return L"CMessageBoxUI"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    bool IsShown() const;

    DuiLib::CControlUI* m_pBackground = nullptr;
    DuiLib::CControlUI* m_pImage = nullptr;
    uint64_t m_shownAt = 0;
    std::wstring m_image;
};
