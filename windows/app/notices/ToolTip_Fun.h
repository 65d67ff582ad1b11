// The process-wide tool tip: created once by the main page, told of function and colour changes by
// other threads, deleted at exit.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>

#include "core/KMBSingleton.h"
#include "core/KMBSync.h"
#include "windows/ui/CPaintManagerUI.h"

class ToolTip_UI;

class ToolTip_Fun {
public:
    // Made on first use; null once DeleteInstance has run.
    static ToolTip_Fun* GetInstance();
    // Close, then delete (on the window's thread, after the work posted there). At exit.
    static void DeleteInstance();

    // On the main UI thread: builds the window in the top-right corner of the last display, hidden.
    void Create(HWND parent);
    // Any thread: the work is posted to the window's thread (done at once when called there). Until
    // Create, and after Close, these do nothing.
    void SetToolTipMode(int mode);
    void SetToolTipColorMode(int color);
    void Hide();
    // On the window's thread closes and deletes the window; from another thread that is posted there.
    void Close();

    // The window's thread only.
    ToolTip_UI* GetToolTipWindow() const { return m_pToolTip; }
    // Any thread.
    int GetMode() const { return m_nMode; }

private:
    friend class KMBSingleton<ToolTip_Fun>;
    ToolTip_Fun() = default;
    ~ToolTip_Fun();

    // Size and font of the window for the current desktop.
    static void ChooseLayout(int* width, int* height, int* font);
    // What other threads reach the window through; empty without a window.
    DuiLib::CWindowLink Link() const;

    HWND m_hParent = nullptr;
    std::atomic<int> m_nClosed{1};
    // Read and written on the window's thread only; other threads hold the link.
    ToolTip_UI* m_pToolTip = nullptr;
    std::atomic<int> m_nMode{-1};
    mutable KMBMutex m_linkLock;
    DuiLib::CWindowLink m_link;
};
