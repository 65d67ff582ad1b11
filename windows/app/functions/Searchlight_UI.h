// The spotlight's window: a click-through layered window over the whole presentation monitor, dark
// at the configured alpha except for a rounded hole painted in the colour key. Everything here runs on
// the window's own thread; CPresenterSearchLight posts the work there.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "windows/app/util/FramePacer.h"
#include "windows/ui/UIlib.h"

// Asks the function manager to stop the current function (force 1 or 0).
using StopFunctionCallback = std::function<void(int force)>;

// Re-applies the layered attributes with the alpha last taken from the settings.
constexpr UINT WM_ON_APPLY_ALPHA = 10001;
// Pure red as a COLORREF: the skin paints the hole in it.
constexpr COLORREF kSearchlightColorKey = 0x0000FF;

// The hole around a point in client coordinates: hole height = trunc(width x ratio), corner size =
// (trunc(width x round), trunc(height x round)), halves truncated towards zero.
struct SearchlightHole {
    RECT rect;
    SIZE corner;
};
SearchlightHole ComputeSearchlightHole(POINT client, int width, float aspectRatio, float borderRound);

// Motion handed from the move dispatcher to the window. Motion comes far faster than the window paints
// and only the newest point is worth drawing: a mover stores the point and posts to the window only
// when no take is queued or held; the window holds the take while a paint waits for its frame and
// draws the newest point then. Shared with posted work, which may outlive either side.
struct SearchlightMoves {
    std::atomic<uint64_t> point{0};
    // Moves stored so far, counted after their point is stored.
    std::atomic<uint64_t> count{0};
    std::atomic<bool> queued{false};

    // Any thread. True when the caller must post a take to the window.
    bool Store(POINT p);
};
// Called on the window's thread after a take is drawn, with how many moves it covers at least.
using SearchlightMoveObserver = std::function<void(uint64_t moves)>;

class Searchlight_UI : public DuiLib::WindowImplBase {
public:
    explicit Searchlight_UI(StopFunctionCallback stopFunction = {}, SearchlightMoveObserver observer = {});

    // Over the last monitor, top-most, with the hole at the point (screen coordinates).
    void Show(POINT point);
    // Top-most, no size, at 0,0, not activated.
    void HideWindow();
    void SetSize(int width, int height, POINT point);
    // The hole (and the centre mark) at the point, in screen coordinates.
    void DrawRegion(POINT point);
    // Draws the newest stored move now; while the paint waits for the frame, holds the moves until it
    // goes out, so that movers do not post meanwhile.
    void TakeMoves(const std::shared_ptr<SearchlightMoves>& moves);
    void LoadSettings();

    // The alpha the layered attributes carry now.
    int GetAppliedAlpha() const { return m_appliedAlpha; }

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skinFile; }
    LPCWSTR GetWindowClassName() const override { return L"Searchlight_UI"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void ApplyAlpha();
    // Adds a control's area (if shown) to what the next paint must cover.
    void AddDirty(DuiLib::CControlUI* control);
    // Paints the dirty area now, or at the end of the current display frame when a paint already
    // went out in it.
    void RequestPaint();
    void FlushDirty();
    // DrawRegion without asking for the paint.
    void PlaceHole(POINT point);
    void DrawNewest(SearchlightMoves& moves, bool requestPaint);
    // Lets movers post again; with draw, what they stored while held is drawn.
    void ReleaseHeldMoves(bool draw);

    DuiLib::CDuiString m_skinFile = L"SearchlightUI.xml";
    DuiLib::CControlUI* m_pBackground = nullptr;
    DuiLib::CControlUI* m_pHole = nullptr;
    DuiLib::CControlUI* m_pMouseCenter = nullptr;
    StopFunctionCallback m_stopFunction;

    // The settings, copied before every show.
    int m_width = 0;
    int m_height = 0;
    bool m_showMouse = false;
    bool m_saveStatu = false;
    float m_aspectRatio = 0.5f;
    float m_borderRound = 0.5f;
    int m_alpha = 100;
    int m_appliedAlpha = -1;

    // Paint pacing: Wine rebuilds the colour-key shape of the whole surface on every paint.
    RECT m_dirty = {0, 0, 0, 0};
    FramePacer m_paintPacer;
    std::shared_ptr<SearchlightMoves> m_heldMoves;
    uint64_t m_drawnMoves = 0;
    SearchlightMoveObserver m_moveObserver;
};
