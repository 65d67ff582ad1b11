// The process-wide tool tip: created once by the main page, told of function and colour changes by
// other threads, deleted at exit.
#pragma once

#include <windows.h>

#include <atomic>

class ToolTip_UI;

class ToolTip_Fun {
public:
    // Created during static initialisation, or again on first use after DeleteInstance.
    static ToolTip_Fun* GetInstance();
    // Close, then delete. At exit.
    static void DeleteInstance();

    // On the main UI thread: builds the window in the top-right corner of the last display, hidden.
    void Create(HWND parent);
    // Any thread. Until Create, these do nothing.
    void SetToolTipMode(int mode);
    void SetToolTipColorMode(int color);
    void Hide();
    void Close();

    ToolTip_UI* GetToolTipWindow() const { return m_pToolTip; }
    int GetMode() const { return m_nMode; }

private:
    ToolTip_Fun() = default;
    ~ToolTip_Fun();

    // Size and font of the window for the current desktop.
    static void ChooseLayout(int* width, int* height, int* font);
    bool HasWindow() const;

    HWND m_hParent = nullptr;
    std::atomic<int> m_nClosed{1};
    ToolTip_UI* m_pToolTip = nullptr;
    std::atomic<int> m_nMode{-1};
};
