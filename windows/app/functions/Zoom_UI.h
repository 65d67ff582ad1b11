// The magnifier's veil: a click-through layered window that dims the presentation monitor under the
// magnifier. The main page makes it at start and closes it at exit, on its own thread; the magnifier
// reaches it through GetZoomVeil and posts its work there.
#pragma once

#include <windows.h>

#include "windows/ui/UIlib.h"

// COLORREF 255 (pure red): the veil's colour key; nothing in its skin uses it.
constexpr COLORREF kZoomVeilColorKey = 255;

class Zoom_UI : public DuiLib::WindowImplBase {
public:
    // Shows the window top-most over the whole last monitor with the alpha taken from the settings.
    void PlaceTopmost();
    // Top-most, no size, at 0,0, not activated.
    void Collapse();
    // At exit: restores the system cursors and closes the window; the object goes with it.
    void CloseProcedure();
    bool IsAlive() const { return m_bAlive; }

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return L"ZoomUI.xml"; }
    LPCWSTR GetWindowClassName() const override { return L"Zoom_UI"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void ApplyAlpha();

    DuiLib::CControlUI* m_pBackground = nullptr;
    int m_alpha = 100;
    bool m_bAlive = false;
};

// What other threads hold of the veil: the object is used only on the link's thread, while it lives.
struct ZoomVeil {
    Zoom_UI* window = nullptr;
    DuiLib::CWindowLink link;
};

// On the thread whose message loop the veil will live on (the main page's).
void CreateZoomWindow();
// On the veil's thread; nothing when there is none.
void CloseZoomWindow();
// Any thread; empty before CreateZoomWindow and after CloseZoomWindow.
ZoomVeil GetZoomVeil();
