// The demonstration layer: a small layered window over the main window that previews the spotlight
// (or the magnifier's frame) with the current settings: a dark panel at the preview alpha with a
// rounded hole painted in the colour key, and optionally the centre mark. Any thread may call it:
// the values are kept under the layer's lock and the window work runs on the window's own thread
// (posted from elsewhere), so no caller waits for the window.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

#include "core/CriticalSection.h"
#include "windows/ui/UIlib.h"

// Pure red as a COLORREF: the hole's colour, keyed out.
constexpr COLORREF kFloatingLayerColorKey = 255;
// Where the layer sits relative to the main window's top-left corner, and its size when shown.
constexpr POINT kFloatingLayerOffset = {250, 140};
constexpr SIZE kFloatingLayerSize = {595, 220};
// Top-left of the hole inside the layer.
constexpr POINT kFloatingLayerHoleAt = {207, 20};

class CFunctionSet_FloatingLayer_UI : public DuiLib::WindowImplBase {
public:
    explicit CFunctionSet_FloatingLayer_UI(LPCWSTR skinFile = L"FunctionSet_Searchlight.xml");

    // 0..255: how dark the panel is.
    void SetAlpha(int alpha);
    // Corner size as a fraction of the hole's width and height.
    void SetBorderRound(float roundness);
    // Ratios below 0.3 count as 0.3. Returns the hole's centre in layer coordinates.
    POINT SetAspectRatio(float ratio);
    void ShowMouseCenter(bool show);
    // Shown (not activated) at point + the layer offset, at its full size.
    void ShowAt(POINT point);
    // Puts the shown layer on the top of the display again, where it may have dropped below its owner.
    void Restack();
    // At point + the layer offset with no size: out of sight.
    void SetPosition(POINT point);

    // The preview values (any thread).
    int GetPreviewWidth();
    int GetPreviewHeight();
    int GetPreviewAlpha();
    float GetPreviewRoundness();
    bool IsAlive() const { return m_alive; }

    void InitWindow() override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skinFile; }
    LPCWSTR GetWindowClassName() const override { return L"FunctionSet_Searchlight_UI"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    // Runs fn on the window's thread: at once when already there, else posted.
    void OnWindow(std::function<void()> fn);
    // Window's thread.
    void ApplyRoundness(SIZE corner);

    DuiLib::CDuiString m_skinFile;
    DuiLib::CControlUI* m_pBackground = nullptr;
    DuiLib::CControlUI* m_pHole = nullptr;
    DuiLib::CControlUI* m_pMouseCenter = nullptr;

    CriticalSection m_lock;
    int m_width = 180;
    float m_ratio = 0.5f;
    int m_height = 90;
    int m_alpha = 100;
    float m_roundness = 0.5f;
    std::atomic<bool> m_alive{false};
};
