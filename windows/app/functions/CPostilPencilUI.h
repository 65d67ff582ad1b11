// The pencil: a small window that shows where the annotation draws. Its methods run on its own thread.
#pragma once

#include <windows.h>

#include "windows/ui/UIlib.h"

class CPostilPencilUI : public DuiLib::WindowImplBase {
public:
    static constexpr int kSize = 32;

    void InitWindow() override;
    // Top-most at the point, 32 x 32.
    void MoveTo(POINT point);
    // No size, at 0,0.
    void Shrink();

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return L"PostilPencilUI.xml"; }
    LPCWSTR GetWindowClassName() const override { return L"CPostilPencilUI"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    DuiLib::CControlUI* m_pBackground = nullptr;
};
