// The annotation's overlay: the last display frozen at show time, with the strokes the remote draws
// on it, plus the pencil that follows the drawing point and the pen-width tip.
//
// Strokes go into a kept canvas (the frozen picture with every stroke so far) on the annotation's move
// thread; the overlay's own thread only copies the changed rectangle to the screen. A new point so
// costs one segment and one small copy, however many strokes came before, and a repaint for any
// other reason (the desktop changed underneath, a window went over it) shows the picture again.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "core/CriticalSection.h"
#include "windows/app/functions/CPostilPencilTipUI.h"
#include "windows/app/functions/CPostilPencilUI.h"
#include "windows/ui/UIlib.h"

// Sent to the overlay when it is shown over a fresh picture; nothing acts on it.
constexpr UINT WM_POSTIL_SHOWN = 11024;

// Colour modes of the pen (settings "LineColor").
constexpr int kPostilRed = 1;
constexpr int kPostilGreen = 2;
constexpr int kPostilBlue = 3;
constexpr int kPostilRainbow = 4;
constexpr int kPostilWhite = 5;
constexpr int kPostilBlack = 6;

struct PostilRgb {
    int red = 250;
    int green = 0;
    int blue = 0;
};

// The stroke colour for the next segment (dx, dy: its extent). Rainbow runs red, yellow, green, cyan,
// blue, magenta and back to red, faster for longer segments; previousMode becomes mode.
void UpdatePostilColor(int mode, int* previousMode, int dx, int dy, PostilRgb* color);

using PostilStopCallback = std::function<void(int force)>;

class CPostilCanvas;

// The overlay window. Its thread paints the canvas; a right click stops the current function.
class CPostilOverlayUI : public DuiLib::WindowImplBase {
public:
    CPostilOverlayUI(std::shared_ptr<CPostilCanvas> canvas, PostilStopCallback stop);

    void InitWindow() override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return L"PostilOverlayUI.xml"; }
    LPCWSTR GetWindowClassName() const override { return L"CPostilWnd"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void Paint();

    std::shared_ptr<CPostilCanvas> m_canvas;
    PostilStopCallback m_stop;
};

class CPostilWnd {
public:
    explicit CPostilWnd(PostilStopCallback stop = {});
    // The windows go on their own thread.
    ~CPostilWnd();
    CPostilWnd(const CPostilWnd&) = delete;
    CPostilWnd& operator=(const CPostilWnd&) = delete;

    // On the thread whose loop the windows will live on. False when the overlay could not be made.
    bool Create();
    // Any thread. Shows the overlay over a fresh picture of the last display unless it is shown
    // already (then the strokes stay), and puts the pencil at the point. Always true.
    bool Show(POINT point);
    void Hide();
    void MovePencil(POINT point);
    // The annotation's move thread: a segment from the last point to this one (screen coordinates).
    void DrawTo(POINT point);
    void SetLineSizeTip(int width);

    // What other threads (and tests) reach the windows through; empty before Create.
    DuiLib::CWindowLink GetOverlayLink() const { return m_overlayLink; }
    DuiLib::CWindowLink GetPencilLink() const { return m_pencilLink; }
    DuiLib::CWindowLink GetTipLink() const { return m_tipLink; }
    // The windows' thread only.
    CPostilOverlayUI* GetOverlay() { return m_pOverlay; }
    CPostilPencilUI* GetPencil() { return m_pPencil; }
    CPostilPencilTipUI* GetTip() { return m_pTip; }

    // For tests: the last point in client coordinates (0, 0 = none), the pen width, the stroke colour.
    POINT GetLastPoint() const;
    int GetPenWidth() const;
    PostilRgb GetStrokeColor() const;
    // The canvas in client coordinates (CLR_INVALID while there is no picture).
    COLORREF GetCanvasPixel(int x, int y) const;

private:
    // Overlay's thread; what they use goes along, as this object may be gone by then.
    static void ShowOverlay(CPostilOverlayUI* overlay, CPostilCanvas* canvas);
    static void HideOverlay(CPostilOverlayUI* overlay, CPostilCanvas* canvas);

    std::shared_ptr<CPostilCanvas> m_canvas;
    PostilStopCallback m_stop;
    CPostilOverlayUI* m_pOverlay = nullptr;
    CPostilPencilUI* m_pPencil = nullptr;
    CPostilPencilTipUI* m_pTip = nullptr;
    DuiLib::CWindowLink m_overlayLink;
    DuiLib::CWindowLink m_pencilLink;
    DuiLib::CWindowLink m_tipLink;
};
