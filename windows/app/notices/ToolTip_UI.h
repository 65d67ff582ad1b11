// The tool-tip window: the name of the function that just became current, or of the colour just
// chosen, for two seconds. Its methods run on the window's thread; ToolTip_Fun carries calls there.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "windows/ui/UIlib.h"

class ToolTip_UI : public DuiLib::WindowImplBase {
public:
    ToolTip_UI();

    // Window size and font index; before creation, and again whenever the desktop may have changed.
    void SetWindowSize(int width, int height);
    void SetFontIndex(int font);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetFontIndex() const { return m_nFont; }

    void SetToolTipMode(int mode);
    void SetToolTipColorMode(int color);
    void ShowWindow(bool show);

    bool IsVisible() const { return m_bVisible; }
    int GetMode() const { return m_nMode; }
    const std::wstring& GetText() const { return m_strText; }

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return L"ToolTipUI.xml"; }
    LPCWSTR GetWindowClassName() const override { return L"ToolTip_UI"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    static constexpr int kTextCount = 10;

    // Both controls fill the window.
    void ApplySize();
    void SetLabelText(const std::wstring& text);
    // Cached language text; an empty entry is looked up again.
    const std::wstring& CachedText(int index);
    void OnExpiryTimer();

    DuiLib::CLabelUI* m_pText = nullptr;
    DuiLib::CControlUI* m_pBackground = nullptr;
    HWND m_hSelf = nullptr;
    bool m_bVisible = false;
    int m_nMode = -1;
    uint32_t m_dwLastTime = 0;
    int m_nWidth = 285;
    int m_nHeight = 125;
    int m_nFont = 2;
    std::wstring m_strText;
    std::wstring m_texts[kTextCount];
};
