// The main window: a skinned window without a system caption (dragged by its top 50 pixels), hidden to
// the tray, never destroyed while the program runs. Its content is the main page.
#pragma once

#include <windows.h>

#include <memory>

#include "windows/app/program/CMainPageUI.h"
#include "windows/ui/UIlib.h"

class CMainControl : public DuiLib::WindowImplBase {
public:
    explicit CMainControl(LPCWSTR skinFile);
    ~CMainControl() override;

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    CMainPageUI* GetMainPage() { return m_pMainPage.get(); }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_strSkinFile; }
    LPCWSTR GetWindowClassName() const override { return L"CMainControl"; }
    LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    DuiLib::CDuiString m_strSkinFile;
    bool m_bDragging = false;
    // Cursor (screen) and window rectangle when the drag began.
    POINT m_ptDragStart{};
    RECT m_rcDragStart{};
    std::unique_ptr<CMainPageUI> m_pMainPage;
};

// The area at the top of the client area that drags the window.
constexpr int kDragBandHeight = 50;
