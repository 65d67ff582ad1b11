/*
 * Freezes the last display into a canvas, draws the remote's strokes on it and shows it through a
 * top-most overlay window. Show has the overlay's thread capture the desktop and build the canvas;
 * points that DrawTo brings before that wait in the canvas and are replayed. After that DrawTo
 * draws each segment at once and posts one invalidation for the changed area, which Paint answers
 * with a copy. The canvas is shared by CPostilWnd, the overlay and the posted work, and its lock
 * guards everything in it. Create must come first, as the other calls skip windows that do not
 * exist.
 */
#include "windows/app/functions/CPostilWnd.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"
#include "windows/ui/UIGdiplus.h"

namespace {

constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kOverlayStyle = WS_POPUP;
constexpr int kTipWidth = 300;
constexpr int kTipHeight = 150;
constexpr int kRainbowTop = 250;
// Anti-aliasing reaches a pixel past the pen on each side.
constexpr int kEdgeMargin = 2;
// Points kept while the overlay gets its picture: far more than the move queue holds.
constexpr size_t kEarlyPointsMax = 1024;

// Brings a channel that overshot back to exactly 0 or 250. The rainbow compares with these two
// values for equality, so a channel left at 255 or -10 would match no leg and the colour would
// stop changing.
int Clamp250(int value) { return std::min(std::max(value, 0), kRainbowTop); }

const wchar_t* TipImage(int mode)
{
    switch (mode) {
        case kPostilRed:
            return L"file='button\\FunctionSet\\PostilLine_Red.png'";
        case kPostilGreen:
            return L"file='button\\FunctionSet\\PostilLine_Green.png'";
        case kPostilBlue:
            return L"file='button\\FunctionSet\\PostilLine_Blue.png'";
        case kPostilRainbow:
            return L"file='button\\FunctionSet\\PostilLine.png'";
        default:
            return L"";
    }
}

}  // namespace

// The fixed colours ignore the extent. An unknown mode leaves the colour alone but is still
// recorded, so a later change to rainbow starts from red again.
void UpdatePostilColor(int mode, int* previousMode, int dx, int dy, PostilRgb* color)
{
    switch (mode) {
        case kPostilRed:
            *color = {255, 0, 0};
            break;
        case kPostilGreen:
            *color = {0, 255, 0};
            break;
        case kPostilBlue:
            *color = {0, 0, 255};
            break;
        case kPostilWhite:
            *color = {255, 255, 255};
            break;
        case kPostilBlack:
            *color = {0, 0, 0};
            break;
        case kPostilRainbow: {
            if (*previousMode != kPostilRainbow) *color = {kRainbowTop, 0, 0};
            // The longer side counts, in whole tens, and at least one: 37 by 12 gives 3 * 5 = 15,
            // and 4 by 2 still gives 5, so short segments change the colour too.
            const int step = std::max(std::max(dx, dy) / 10, 1) * 5;
            int& r = color->red;
            int& g = color->green;
            int& b = color->blue;
            // The legs are tested in order on values the lines before may have changed, so one
            // call can turn a corner. With step 15, {250, 235, 0} reaches green 250 and then loses
            // red at once: {235, 250, 0}. From {250, 240, 0} green becomes 255, the next leg does
            // not match, and the clamp leaves {250, 250, 0} for the next call.
            if (r == kRainbowTop && g < kRainbowTop && b == 0) g += step;
            if (r > 0 && g == kRainbowTop && b == 0) r -= step;
            if (r == 0 && g == kRainbowTop && b < kRainbowTop) b += step;
            if (r == 0 && g > 0 && b == kRainbowTop) g -= step;
            if (r < kRainbowTop && g == 0 && b == kRainbowTop) r += step;
            if (r == kRainbowTop && g == 0 && b > 0) b -= step;
            r = Clamp250(r);
            g = Clamp250(g);
            b = Clamp250(b);
            break;
        }
        default:
            break;
    }
    *previousMode = mode;
}

// The frozen picture of the last display with the strokes drawn on it so far, and the pen. The move
// thread draws into it, the overlay's thread copies from it; both under the lock, which guards no
// window and is never held while waiting for one.
class CPostilCanvas {
public:
    ~CPostilCanvas() { Release(); }

    // Takes the picture from the bitmap's rectangle (source x, y) at the display's size.
    bool Build(HBITMAP frozen, int sourceX, int sourceY, const MonitorRect& display)
    {
        // Frees an earlier picture first, so Build may be called again on a canvas that has one.
        Release();
        const BITMAPINFO info = TopDownBitmapInfo(display.width, display.height);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        // Release copes with a half-made canvas, and HasPicture then stays false.
        if (!m_bitmap || !m_dc || !bits) {
            Release();
            return false;
        }
        // The DC's own bitmap is kept, because ours must be selected out again before it can be
        // deleted.
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
        if (frozen) {
            HDC source = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(source, frozen);
            BitBlt(m_dc, 0, 0, display.width, display.height, source, sourceX, sourceY, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
        } else {
            PatBlt(m_dc, 0, 0, display.width, display.height, BLACKNESS);
        }
        GdiFlush();
        DuiLib::CRenderEngine::StartGdiplus();
        // GDI+ does not copy these bits: it draws into the same memory as m_dc. The row length is
        // width * 4, as a pixel has 32 bits. The bitmap must therefore outlive m_image.
        m_image = std::make_unique<Gdiplus::Bitmap>(display.width, display.height, display.width * 4,
                                                    PixelFormat32bppRGB, static_cast<BYTE*>(bits));
        m_graphics = std::make_unique<Gdiplus::Graphics>(m_image.get());
        m_graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        m_width = display.width;
        m_height = display.height;
        return true;
    }

    void Release()
    {
        // The order matters: the graphics object uses the image, and the image uses the memory of
        // m_bitmap, which goes last.
        m_graphics.reset();
        m_image.reset();
        if (m_dc) {
            if (m_oldBitmap) SelectObject(m_dc, m_oldBitmap);
            DeleteDC(m_dc);
        }
        if (m_bitmap) DeleteObject(m_bitmap);
        m_dc = nullptr;
        m_bitmap = nullptr;
        m_oldBitmap = nullptr;
        m_width = 0;
        m_height = 0;
    }

    bool HasPicture() const { return m_dc != nullptr; }

    // The segment in the stroke colour: a GDI line one pixel narrower under an anti-aliased line of
    // the full width. Returns the rectangle it touched.
    RECT DrawSegment(POINT from, POINT to, int width, const PostilRgb& rgb)
    {
        const COLORREF colour = RGB(rgb.red, rgb.green, rgb.blue);
        // At width 6 the GDI line is 5 wide. At width 1 the pen gets 0, which GDI draws one pixel
        // wide.
        HPEN pen = CreatePen(PS_SOLID, std::max(width - 1, 0), colour);
        HGDIOBJ oldPen = SelectObject(m_dc, pen);
        MoveToEx(m_dc, from.x, from.y, nullptr);
        LineTo(m_dc, to.x, to.y);
        SelectObject(m_dc, oldPen);
        DeleteObject(pen);
        // GDI may batch; GDI+ writes the same pixels directly.
        GdiFlush();
        Gdiplus::Pen smooth(Gdiplus::Color(255, static_cast<BYTE>(rgb.red), static_cast<BYTE>(rgb.green),
                                           static_cast<BYTE>(rgb.blue)),
                            static_cast<Gdiplus::REAL>(width));
        m_graphics->DrawLine(&smooth, static_cast<INT>(from.x), static_cast<INT>(from.y),
                             static_cast<INT>(to.x), static_cast<INT>(to.y));
        m_graphics->Flush(Gdiplus::FlushIntentionSync);
        // For width 6 the reach is 3 + 2 = 5. A segment from 100,200 to 110,190 touches 95,185 to
        // 116,206; the extra 1 is there because the right and bottom edges of a RECT are
        // exclusive.
        const int reach = width / 2 + kEdgeMargin;
        RECT touched{std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach,
                     std::max(from.x, to.x) + reach + 1, std::max(from.y, to.y) + reach + 1};
        const RECT all{0, 0, m_width, m_height};
        // A segment wholly outside the picture gives an empty rectangle, which adds nothing to
        // dirty.
        IntersectRect(&touched, &touched, &all);
        return touched;
    }

    // The canvas's rectangle onto the target at the same place; black without a picture.
    void CopyTo(HDC target, const RECT& rc)
    {
        if (!m_dc) {
            PatBlt(target, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, BLACKNESS);
            return;
        }
        BitBlt(target, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_dc, rc.left, rc.top,
               SRCCOPY);
    }

    // GetPixel itself also returns CLR_INVALID for a point outside the picture.
    COLORREF PixelAt(int x, int y) const { return m_dc ? GetPixel(m_dc, x, y) : CLR_INVALID; }

    // Under the lock: the stroke goes on from the last point to client, its colour stepping with the
    // distance. The rectangle drawn on, empty without a picture or a last point.
    RECT StrokeTo(POINT client)
    {
        RECT touched{0, 0, 0, 0};
        // A last point of 0, 0 means none: the first point of a stroke only sets last and leaves
        // no mark.
        if (last.x != 0 || last.y != 0) {
            UpdatePostilColor(colorMode, &previousMode, std::abs(client.x - last.x),
                              std::abs(client.y - last.y), &color);
            if (HasPicture()) touched = DrawSegment(last, client, penWidth, color);
        }
        last = client;
        return touched;
    }

    mutable CriticalSection lock;
    // Under the lock.
    MonitorRect display;
    int colorMode = kPostilRainbow;
    // No colour mode has the value 0, so the first rainbow segment starts at red.
    int previousMode = 0;
    int penWidth = 6;
    POINT last{0, 0};
    PostilRgb color;
    // In client coordinates: what was drawn since the last flush took it and still has to be
    // invalidated.
    RECT dirty{0, 0, 0, 0};
    // True from the moment DrawTo decides to post a flush until that flush runs or its post is
    // refused.
    bool flushQueued = false;
    // Screen points the move thread brought after a show and before the overlay had its picture: the
    // stroke starts where the remote was, so they are drawn once it has.
    std::vector<POINT> early;

private:
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HDC m_dc = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> m_image;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
    int m_width = 0;
    int m_height = 0;
};

// Overlay window

CPostilOverlayUI::CPostilOverlayUI(std::shared_ptr<CPostilCanvas> canvas, PostilStopCallback stop)
    : m_canvas(std::move(canvas)), m_stop(std::move(stop))
{
}

void CPostilOverlayUI::InitWindow()
{
    WriteLog(KMB_LOG_INFO, "CreatePostilWindowCallBack WM_INITDIALOG");
    ToggleToolWindowStyle(m_hWnd);
}

LRESULT CPostilOverlayUI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Left unhandled, WM_CLOSE would end in the default procedure, which destroys the window.
    bHandled = TRUE;
    return 0;
}

void CPostilOverlayUI::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    {
        // Held for the copy alone, so the move thread waits no longer than one BitBlt before its
        // next segment.
        CLockGuard guard(m_canvas->lock);
        m_canvas->CopyTo(dc, ps.rcPaint);
    }
    EndPaint(m_hWnd, &ps);
}

LRESULT CPostilOverlayUI::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    switch (uMsg) {
        case WM_PAINT:
            Paint();
            return 0;
        // The picture covers everything; erasing would only flash.
        case WM_ERASEBKGND:
            return 1;
        case WM_RBUTTONUP:
            WriteLog(KMB_LOG_INFO, "CreateWindowCallBack WM_RBUTTONUP StopFunction()");
            // The callback runs here on the overlay's thread, with force set to 1.
            if (m_stop) m_stop(1);
            return 0;
        default:
            bHandled = FALSE;
            return 0;
    }
}

// CPostilWnd

CPostilWnd::CPostilWnd(PostilStopCallback stop)
    : m_canvas(std::make_shared<CPostilCanvas>()), m_stop(std::move(stop))
{
}

CPostilWnd::~CPostilWnd()
{
    // Each window is deleted through its own link. The canvas is shared, so work still holding it
    // can finish after this object has gone.
    DeleteOnWindowThread(m_overlayLink, m_pOverlay);
    DeleteOnWindowThread(m_pencilLink, m_pPencil);
    DeleteOnWindowThread(m_tipLink, m_pTip);
}

// Only the overlay is required. If the tip or the pencil cannot be made, its pointer stays null
// and the calls that use it skip it. A second call changes nothing and returns true.
bool CPostilWnd::Create()
{
    if (m_pOverlay) return true;
    auto* overlay = new CPostilOverlayUI(m_canvas, m_stop);
    if (!overlay->Create(nullptr, L"", kOverlayStyle, WS_EX_TOPMOST, 0, 0, 0, 0)) {
        delete overlay;
        return false;
    }
    SetWindowPos(overlay->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
    m_pOverlay = overlay;
    m_overlayLink = overlay->m_pm.GetLink();

    auto* tip = new CPostilPencilTipUI;
    if (tip->Create(nullptr, L"", kWindowStyle, 0, 0, 0, 0, 0)) {
        // Shown without activation and still without a size; from here on, size alone decides
        // whether the user sees it.
        tip->ShowWindow(true, false);
        m_pTip = tip;
        m_tipLink = tip->m_pm.GetLink();
    } else {
        delete tip;
    }
    auto* pencil = new CPostilPencilUI;
    if (pencil->Create(nullptr, L"", kWindowStyle, 0, 0, 0, 0, 0)) {
        pencil->ShowWindow(true, false);
        m_pPencil = pencil;
        m_pencilLink = pencil->m_pm.GetLink();
    } else {
        delete pencil;
    }

    CLockGuard guard(m_canvas->lock);
    m_canvas->last = {0, 0};
    m_canvas->color = {250, 0, 0};
    m_canvas->colorMode = kPostilRainbow;
    m_canvas->previousMode = 0;
    return true;
}

bool CPostilWnd::Show(POINT point)
{
    {
        CLockGuard guard(m_canvas->lock);
        // Done even if the overlay is already shown, so that the new stroke is not joined to the
        // end of the one before. Early points left over from after the last hide go as well.
        m_canvas->last = {0, 0};
        m_canvas->early.clear();
    }
    std::shared_ptr<CPostilCanvas> canvas = m_canvas;
    CPostilOverlayUI* overlay = m_pOverlay;
    // The lock is free again by now, as ShowOverlay takes it on the overlay's thread.
    if (overlay) m_overlayLink.Call([overlay, canvas] { ShowOverlay(overlay, canvas.get()); });
    MovePencil(point);
    return true;
}

void CPostilWnd::ShowOverlay(CPostilOverlayUI* overlay, CPostilCanvas* canvas)
{
    const HWND hWnd = overlay->GetHWND();
    RECT rc{};
    GetWindowRect(hWnd, &rc);
    // A width means the overlay is shown already: its picture and strokes stay, and a capture now
    // would take the overlay itself.
    if (rc.right - rc.left >= 1) return;
    MonitorRect display;
    int width = 0;
    int height = 0;
    GetExtendedMonitorRect(&display, &width, &height);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    GetVirtualScreenRect(&left, &top, &right, &bottom);
    // Taken while the overlay is still shrunk: the picture is the desktop as the presenter left it.
    HBITMAP frozen = CaptureScreenRect(left, top, right - left, bottom - top);
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    {
        // Settings, picture and early points change under one hold of the lock, so DrawTo finds
        // either no picture and queues its point, or a complete one with the earlier points
        // already drawn.
        CLockGuard guard(canvas->lock);
        canvas->colorMode = config->GetLineColor();
        // A hand-edited config.ini may hold any width; the pen takes one the page could have set.
        canvas->penWidth = ClampLineSize(config->GetLineSize());
        canvas->display = display;
        canvas->last = {0, 0};
        canvas->dirty = {0, 0, 0, 0};
        // The capture starts at the corner of the whole desktop, which may be negative. With left
        // -1920 and a display at x 1920, the source starts at 3840. A null capture gives a black
        // picture.
        canvas->Build(frozen, display.x - left, display.y - top, display);
        // Early points are in screen coordinates, as the display was not settled when they came.
        // Their rectangles can be ignored because the whole window is invalidated below.
        for (const POINT& point : canvas->early) canvas->StrokeTo({point.x - display.x, point.y - display.y});
        canvas->early.clear();
    }
    if (frozen) DeleteObject(frozen);
    SendMessageW(hWnd, WM_POSTIL_SHOWN, 0, 0);
    // The window gets its size after the canvas is ready, so its first paint already finds the
    // picture.
    SetWindowPos(hWnd, HWND_TOPMOST, display.x, display.y, display.width, display.height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(hWnd, nullptr, FALSE);
}

void CPostilWnd::Hide()
{
    {
        CLockGuard guard(m_canvas->lock);
        // Cleared here at once, not just on the overlay's thread, so that a point arriving in
        // between does not continue the old stroke.
        m_canvas->last = {0, 0};
        m_canvas->early.clear();
    }
    CPostilPencilUI* pencil = m_pPencil;
    if (pencil) m_pencilLink.Call([pencil] { pencil->Shrink(); });
    std::shared_ptr<CPostilCanvas> canvas = m_canvas;
    CPostilOverlayUI* overlay = m_pOverlay;
    if (overlay) m_overlayLink.Call([overlay, canvas] { HideOverlay(overlay, canvas.get()); });
    CPostilPencilTipUI* tip = m_pTip;
    if (tip) m_tipLink.Call([tip] { tip->Hide(); });
}

void CPostilWnd::HideOverlay(CPostilOverlayUI* overlay, CPostilCanvas* canvas)
{
    SetWindowPos(overlay->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
    // The picture is kept up to here, for every repaint while shown; the next show takes a new one.
    CLockGuard guard(canvas->lock);
    canvas->Release();
    // Points drawn between Hide and this call may have set it again.
    canvas->last = {0, 0};
}

void CPostilWnd::MovePencil(POINT point)
{
    CPostilPencilUI* pencil = m_pPencil;
    if (pencil) m_pencilLink.Call([pencil, point] { pencil->MoveTo(point); });
}

void CPostilWnd::DrawTo(POINT point)
{
    MovePencil(point);
    bool flush = false;
    {
        CLockGuard guard(m_canvas->lock);
        CPostilCanvas& canvas = *m_canvas;
        if (!canvas.HasPicture()) {
            // When the list is full, the newest points are dropped and the start of the stroke is
            // kept.
            if (canvas.early.size() < kEarlyPointsMax) canvas.early.push_back(point);
            return;
        }
        // On a display that starts at x 1920, screen x 2000 becomes client x 80.
        const RECT touched = canvas.StrokeTo({point.x - canvas.display.x, point.y - canvas.display.y});
        UnionRect(&canvas.dirty, &canvas.dirty, &touched);
        // At most one flush is waiting at a time. The first point of a stroke touches nothing, so
        // it posts none unless older changes are pending.
        flush = !canvas.flushQueued && !IsRectEmpty(&canvas.dirty);
        if (flush) canvas.flushQueued = true;
    }
    if (!flush) return;
    // Segments drawn before this runs join the same rectangle: one invalidation for all of them.
    std::shared_ptr<CPostilCanvas> canvas = m_canvas;
    CPostilOverlayUI* overlay = m_pOverlay;
    const bool posted = m_overlayLink.Post([canvas, overlay] {
        RECT dirty;
        {
            // The rectangle is taken and the flag cleared under the same hold of the lock. A
            // segment drawn after it finds the flag clear and posts its own flush, so no change is
            // left off the screen.
            CLockGuard guard(canvas->lock);
            dirty = canvas->dirty;
            canvas->dirty = {0, 0, 0, 0};
            canvas->flushQueued = false;
        }
        InvalidateRect(overlay->GetHWND(), &dirty, FALSE);
    });
    // A refused flush never runs, so the flag must be cleared here, or no later segment would post
    // one. The dirty rectangle is kept and goes with the next flush.
    if (!posted) {
        CLockGuard guard(m_canvas->lock);
        m_canvas->flushQueued = false;
    }
}

void CPostilWnd::SetLineSizeTip(int width)
{
    {
        CLockGuard guard(m_canvas->lock);
        // Applies from the next segment on, including in a stroke already begun, and also when
        // there is no tip window.
        m_canvas->penWidth = width;
    }
    CPostilPencilTipUI* tip = m_pTip;
    if (!tip) return;
    const std::wstring image = TipImage(CPresenterConfig::GetInstance()->GetLineColor());
    m_tipLink.Call([tip, image] {
        MonitorRect display;
        int width = 0;
        int height = 0;
        GetExtendedMonitorRect(&display, &width, &height);
        // Centres the tip: a 1920 x 1080 display at 1920,0 gives left 1920 + 960 - 150 = 2730 and
        // top 540 - 75 = 465.
        const int left = static_cast<int>(display.x + display.width * 0.5 - kTipWidth / 2);
        const int top = static_cast<int>(display.y + display.height * 0.5 - kTipHeight / 2);
        SetWindowPos(tip->GetHWND(), HWND_TOPMOST, left, top, kTipWidth, kTipHeight,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // Posted rather than sent, so it is handled after this work has ended, when the window has
        // both its size and its picture.
        PostMessageW(tip->GetHWND(), WM_POSTIL_TIP_SHOWN, 0, 0);
        tip->SetImage(image);
    });
}

POINT CPostilWnd::GetLastPoint() const
{
    CLockGuard guard(m_canvas->lock);
    return m_canvas->last;
}

int CPostilWnd::GetPenWidth() const
{
    CLockGuard guard(m_canvas->lock);
    return m_canvas->penWidth;
}

COLORREF CPostilWnd::GetCanvasPixel(int x, int y) const
{
    CLockGuard guard(m_canvas->lock);
    return m_canvas->PixelAt(x, y);
}

PostilRgb CPostilWnd::GetStrokeColor() const
{
    CLockGuard guard(m_canvas->lock);
    return m_canvas->color;
}
