/*
 * Magnifies a frozen copy of the whole desktop in a topmost click-through window that follows a
 * point. Show takes the copy, places the window and draws; MoveTo, StartMoves and Resize redraw
 * from that same copy, so changes on the real screen stay unseen until the next Show. Draw scales
 * the part around the point into a memory picture, blackens what lies outside the rounded shape
 * and blits it to the window, where black is the transparent colour. WM_PAINT copies the same
 * picture again. State is shared without a lock, so calls belong on the window's thread.
 */
#include "windows/app/functions/ZoomDialog.h"

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <utility>

#include "windows/app/functions/Zoom_UI.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"
#include "windows/ui/CRenderEngine.h"
#include "windows/ui/UIGdiplus.h"

namespace {

// Caption, system menu and thick frame go at initialisation.
constexpr LONG_PTR kStyleMask = static_cast<LONG_PTR>(0xFF33FFFF);
constexpr int kMarkHalf = 14;
constexpr int kMarkSize = 28;
constexpr UINT_PTR kMoveTimerId = 0x200E;
const wchar_t kMarkFile[] = L".\\ImgRes\\button\\FunctionSet\\Mouse_Center.png";

// The dialog's template, made in code so that every program linking the magnifier has it: a pop-up
// with caption and system menu at 0,0 without size and without controls.
struct alignas(4) ZoomTemplate {
    DLGTEMPLATE dialog;
    WORD menu;
    WORD windowClass;
    WORD title;
};

const ZoomTemplate& Template()
{
    // CreateDialogIndirectParamW reads the three zero words after the header as no menu, the
    // standard dialog class and an empty title. No font data follows because DS_SETFONT is not
    // set.
    static const ZoomTemplate tmpl = {
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 0, 0, 0}, 0, 0, 0};
    return tmpl;
}

// A 32-bit top-down DIB section and a memory DC holding it.
HBITMAP MakeSurface(int width, int height, void** bits)
{
    const BITMAPINFO info = TopDownBitmapInfo(width, height);
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

ZoomSource ComputeZoomSource(POINT inImage, int width, int height, float factor)
{
    if (factor <= 0.0f) factor = 1.0f;
    ZoomSource source;
    // Half the source size is taken off each way: a 400 x 200 window at factor 2 around (500, 300)
    // reads 200 x 100 pixels from (400, 250). The source may begin below zero or end past the
    // screen; Draw handles that.
    source.left = static_cast<int>(inImage.x - width / factor / 2);
    source.top = static_cast<int>(inImage.y - height / factor / 2);
    source.width = static_cast<int>(width / factor);
    source.height = static_cast<int>(height / factor);
    return source;
}

ZoomDialog::ZoomDialog(ZoomStopCallback stopFunction)
    : m_stopFunction(std::move(stopFunction)), m_moves(kMoveTimerId)
{
}

ZoomDialog::~ZoomDialog()
{
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY back into this object before it returns, so
    // it has to run here, while m_pm and the other members still exist.
    if (m_hDlg && IsWindow(m_hDlg)) DestroyWindow(m_hDlg);
    FreeBuffers();
    FreeScreenBuffer();
}

bool ZoomDialog::Create()
{
    WriteLog(KMB_LOG_INFO, "Zoom_CreatWindow Begin");
    // A second call keeps the existing window. OnInitDialog sets m_hDlg while
    // CreateDialogIndirectParamW is still running, which is why its result is not read.
    if (!m_hDlg) {
        WriteLog(KMB_LOG_INFO, "Zoom_CreatWindow Init Zoom Windows");
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &Template().dialog, nullptr, DlgProc,
                                   reinterpret_cast<LPARAM>(this));
        if (m_hDlg) ::ShowWindow(m_hDlg, SW_SHOWNOACTIVATE);
    }
    WriteLog(KMB_LOG_INFO, "Zoom_CreatWindow End");
    return m_hDlg != nullptr;
}

INT_PTR CALLBACK ZoomDialog::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ZoomDialog*>(lParam);
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        self->OnInitDialog(hDlg);
        return TRUE;
    }
    auto* self = reinterpret_cast<ZoomDialog*>(GetWindowLongPtrW(hDlg, DWLP_USER));
    if (!self) return FALSE;
    // The paint manager gets the window's last message while the object is still attached; then
    // the link is cut so that nothing later reaches the object.
    if (uMsg == WM_NCDESTROY) {
        LRESULT ignored = 0;
        self->m_pm.MessageHandler(uMsg, wParam, lParam, ignored);
        SetWindowLongPtrW(hDlg, DWLP_USER, 0);
        return FALSE;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

void ZoomDialog::OnInitDialog(HWND hDlg)
{
    // Set before anything else, because the style and position calls below send messages that come
    // back through HandleMessage, which uses m_hDlg.
    m_hDlg = hDlg;
    m_pm.Init(hDlg);
    WriteLog(KMB_LOG_INFO, "Zoom WM_INITDIALOG");
    ToggleToolWindowStyle(hDlg);
    SetWindowLongPtrW(hDlg, GWL_STYLE, GetWindowLongPtrW(hDlg, GWL_STYLE) & kStyleMask);
    LONG_PTR exStyle = GetWindowLongPtrW(hDlg, GWL_EXSTYLE);
    exStyle &= ~static_cast<LONG_PTR>(WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME);
    exStyle |= WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    SetWindowLongPtrW(hDlg, GWL_EXSTYLE, exStyle);
    // Black outside the rounded shape (and black in the picture) lets the screen through.
    SetLayeredWindowAttributes(hDlg, 0, 0, LWA_COLORKEY);
    // SWP_FRAMECHANGED makes Windows recompute the frame after the style change. The window starts
    // at zero size and so shows nothing until Place gives it one.
    SetWindowPos(hDlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

INT_PTR ZoomDialog::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == DuiLib::CPaintManagerUI::GetInvokeMessage()) {
        LRESULT ignored = 0;
        // The posted work may delete this object: nothing of it is touched afterwards.
        m_pm.MessageHandler(uMsg, wParam, lParam, ignored);
        return TRUE;
    }
    bool moved = false;
    POINT point;
    if (m_moves.IsTick(m_hDlg, uMsg, wParam, &moved, &point)) {
        if (moved) MoveTo(point);
        return TRUE;
    }
    switch (uMsg) {
        case WM_ERASEBKGND:
            SetWindowLongPtrW(m_hDlg, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hDlg, &ps);
            // BeginPaint and EndPaint run even when nothing is shown, since they clear the update
            // region; otherwise WM_PAINT would keep coming.
            if (dc && m_bShown) BlitTo(dc);
            EndPaint(m_hDlg, &ps);
            return TRUE;
        }
        case WM_DESTROY:
            WriteLog(KMB_LOG_INFO, "Zoom WM_DESTROY");
            m_hDlg = nullptr;
            return FALSE;
        case WM_CLOSE:
            WriteLog(KMB_LOG_INFO, "Zoom WM_CLOSE");
            return TRUE;
        case WM_RBUTTONUP:
            WriteLog(KMB_LOG_INFO, "Zoom_CreateWindowCallBack WM_RBUTTONUP StopFunction()");
            if (m_stopFunction) m_stopFunction(1);
            return TRUE;
        default:
            return FALSE;
    }
}

void ZoomDialog::Show(const ZoomSettings& settings, int width, int height, POINT point)
{
    m_settings = settings;
    m_width = width;
    m_height = height;
    // Captured before the veil and this window go up, so after a Hide neither of them is in the
    // frozen picture. If it fails, Draw finds no m_screenDc and returns early.
    CaptureScreenToBuffer();
    const ZoomVeil veil = GetZoomVeil();
    if (!m_hDlg || !veil.window) return;
    Zoom_UI* window = veil.window;
    veil.link.Call([window] { window->PlaceTopmost(); });
    m_bShown = true;
    m_bHasLast = false;
    Place(point);
    Draw(point);
}

void ZoomDialog::MoveTo(POINT point)
{
    if (!m_bShown) return;
    if (m_bHasLast && point.x == m_lastPoint.x && point.y == m_lastPoint.y) return;
    Place(point);
    Draw(point);
}

void ZoomDialog::StartMoves(const std::shared_ptr<PendingMove>& moves)
{
    POINT point;
    if (!m_bShown) {
        MoveTick::Refuse(*moves);
        return;
    }
    if (m_moves.Start(m_hDlg, moves, &point)) MoveTo(point);
}

void ZoomDialog::Resize(int width, int height, POINT point)
{
    m_width = width;
    m_height = height;
    // While hidden just the size is kept. When shown, the redraw is unconditional: MoveTo would
    // skip an unchanged point.
    if (!m_bShown) return;
    Place(point);
    Draw(point);
}

void ZoomDialog::Hide()
{
    // Waiting moves are dropped and m_bShown is cleared before the window is touched, so neither a
    // tick nor a WM_PAINT caused by the resize draws again.
    m_moves.Drop();
    m_bShown = false;
    m_bHasLast = false;
    if (m_hDlg) {
        SetWindowPos(m_hDlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        WriteLog(KMB_LOG_INFO, "kmb_zoom_hide()");
    }
    const ZoomVeil veil = GetZoomVeil();
    if (veil.window) {
        Zoom_UI* window = veil.window;
        veil.link.Call([window] { window->Collapse(); });
    }
    // The picture and mask are rebuilt by the next Draw; the frozen screen stays allocated until
    // the next capture or the destructor.
    FreeBuffers();
}

bool ZoomDialog::CaptureScreenToBuffer()
{
    WriteLog(KMB_LOG_INFO, "Zoom_CapTureScreenToBuffer Begin");
    // The origin is negative when a monitor lies left of or above the primary one. With a left
    // edge of -1920, screen x -1900 becomes column 20 of the copy in Draw, which is why the
    // rectangle is kept.
    const RECT screen = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                         GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const int width = screen.right - screen.left;
    const int height = screen.bottom - screen.top;
    FreeScreenBuffer();
    HBITMAP capture = CaptureScreenRect(screen.left, screen.top, width, height);
    if (!capture) {
        WriteLog(KMB_LOG_ERROR, "Zoom_CapTureScreenToBuffer no capture");
        return false;
    }
    // The frozen screen is a copy the moves can read directly; the capture itself goes to the clipboard.
    void* bits = nullptr;
    HBITMAP buffer = MakeSurface(width, height, &bits);
    // Each handle is tried only if the one before it succeeded, so a non-null captureDc proves
    // that all three exist, and the failure branch has at most two to free.
    HDC bufferDc = buffer ? CreateCompatibleDC(nullptr) : nullptr;
    HDC captureDc = bufferDc ? CreateCompatibleDC(nullptr) : nullptr;
    if (captureDc) {
        m_screenBitmap = buffer;
        m_screenDc = bufferDc;
        m_screenOld = SelectObject(bufferDc, buffer);
        m_screenBits = static_cast<const uint8_t*>(bits);
        m_screenRect = screen;
        HGDIOBJ old = SelectObject(captureDc, capture);
        BitBlt(bufferDc, 0, 0, width, height, captureDc, 0, 0, SRCCOPY);
        SelectObject(captureDc, old);
        DeleteDC(captureDc);
        // GDI may batch the BitBlt; Draw reads m_screenBits directly and needs the pixels to be
        // there.
        GdiFlush();
    } else {
        if (bufferDc) DeleteDC(bufferDc);
        if (buffer) DeleteObject(buffer);
        WriteLog(KMB_LOG_ERROR, "Zoom_CapTureScreenToBuffer no buffer");
    }
    HandToClipboard(capture);
    WriteLog(KMB_LOG_INFO, "Zoom_CapTureScreenToBuffer end");
    return m_screenDc != nullptr;
}

void ZoomDialog::HandToClipboard(HBITMAP capture)
{
    // Filled and out of every DC before the hand-over; from SetClipboardData on it is not ours.
    if (!OpenClipboard(m_hDlg)) {
        DeleteObject(capture);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_BITMAP, capture)) DeleteObject(capture);
    CloseClipboard();
}

void ZoomDialog::FreeScreenBuffer()
{
    if (m_screenDc) {
        // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
        // first.
        SelectObject(m_screenDc, m_screenOld);
        DeleteDC(m_screenDc);
    }
    if (m_screenBitmap) DeleteObject(m_screenBitmap);
    m_screenDc = nullptr;
    m_screenBitmap = nullptr;
    m_screenOld = nullptr;
    m_screenBits = nullptr;
}

bool ZoomDialog::PrepareBuffers(int width, int height)
{
    // At the same size the surfaces are reused, and the mask is redrawn if the rounding has
    // changed. This is the usual path while moving.
    if (m_imageDc && m_surfaceSize.cx == width && m_surfaceSize.cy == height) {
        if (m_maskRound != m_settings.borderRound) DrawMask();
        return true;
    }
    FreeBuffers();
    void* bits = nullptr;
    m_image = MakeSurface(width, height, &bits);
    m_imageBits = static_cast<uint32_t*>(bits);
    m_mask = CreateBitmap(width, height, 1, 1, nullptr);
    m_imageDc = CreateCompatibleDC(nullptr);
    m_maskDc = CreateCompatibleDC(nullptr);
    if (!m_image || !m_mask || !m_imageDc || !m_maskDc) {
        FreeBuffers();
        return false;
    }
    m_imageOld = SelectObject(m_imageDc, m_image);
    m_maskOld = SelectObject(m_maskDc, m_mask);
    m_surfaceSize = {width, height};
    // Takes whole pixels without blending, so the StretchBlt path in Draw looks like the
    // unfiltered libyuv path.
    SetStretchBltMode(m_imageDc, COLORONCOLOR);
    DrawMask();
    return true;
}

void ZoomDialog::DrawMask()
{
    const int width = m_surfaceSize.cx;
    const int height = m_surfaceSize.cy;
    const float round = m_settings.borderRound;
    PatBlt(m_maskDc, 0, 0, width, height, BLACKNESS);
    HGDIOBJ oldPen = SelectObject(m_maskDc, GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush = SelectObject(m_maskDc, GetStockObject(WHITE_BRUSH));
    // RoundRect takes the full size of the corner ellipse, hence the doubling: at width 400 and
    // round 0.25 the ellipse is 200 wide and each corner curves over 100 pixels.
    RoundRect(m_maskDc, 0, 0, width, height, static_cast<int>(width * round * 2),
              static_cast<int>(height * round * 2));
    SelectObject(m_maskDc, oldBrush);
    SelectObject(m_maskDc, oldPen);
    m_maskRound = round;

    // The shape is convex: one run of set pixels per row.
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    BITMAPINFO info = TopDownBitmapInfo(width, height);
    // GetDIBits wants the bitmap out of every DC.
    SelectObject(m_maskDc, m_maskOld);
    const int lines =
        GetDIBits(m_maskDc, m_mask, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
    m_maskOld = SelectObject(m_maskDc, m_mask);
    if (lines != height) {
        // Unreadable: the plain rectangle rather than nothing.
        m_spans.assign(static_cast<size_t>(height), {0, width});
        return;
    }
    m_spans.assign(static_cast<size_t>(height), {0, 0});
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = rows.data() + static_cast<size_t>(y) * width;
        int first = 0;
        while (first < width && (row[first] & 0xFFFFFF) == 0) ++first;
        int last = width;
        while (last > first && (row[last - 1] & 0xFFFFFF) == 0) --last;
        // The span is half-open: in a row of 10 with pixels 3 to 6 set it is {3, 7}. A row with
        // none set gives {width, width}, which Draw blackens entirely.
        m_spans[static_cast<size_t>(y)] = {first, last};
    }
}

void ZoomDialog::FreeBuffers()
{
    if (m_imageDc) {
        if (m_imageOld) SelectObject(m_imageDc, m_imageOld);
        DeleteDC(m_imageDc);
    }
    if (m_maskDc) {
        if (m_maskOld) SelectObject(m_maskDc, m_maskOld);
        DeleteDC(m_maskDc);
    }
    if (m_image) DeleteObject(m_image);
    if (m_mask) DeleteObject(m_mask);
    m_imageDc = m_maskDc = nullptr;
    m_image = m_mask = nullptr;
    m_imageBits = nullptr;
    m_spans.clear();
    m_imageOld = m_maskOld = nullptr;
    m_surfaceSize = {0, 0};
    m_maskRound = -1.0f;
}

void ZoomDialog::Place(POINT point)
{
    const int left = static_cast<int>(point.x - m_width * 0.5);
    const int top = static_cast<int>(point.y - m_height * 0.5);
    // Callers place before drawing: after Hide the window is 0 x 0 and would clip the whole blit.
    SetWindowPos(m_hDlg, HWND_TOPMOST, left, top, m_width, m_height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void ZoomDialog::Draw(POINT point)
{
    m_lastPoint = point;
    m_bHasLast = true;
    if (!m_screenDc || m_width <= 0 || m_height <= 0 || !PrepareBuffers(m_width, m_height)) return;
    const POINT inImage = {point.x - m_screenRect.left, point.y - m_screenRect.top};
    const ZoomSource source = ComputeZoomSource(inImage, m_width, m_height, m_settings.factor);
    const int screenWidth = m_screenRect.right - m_screenRect.left;
    const int screenHeight = m_screenRect.bottom - m_screenRect.top;
    // ARGBScale reads raw memory without clipping, so the source must lie wholly within the copy.
    // On a 1920-wide screen at factor 2, a 400-wide window at x 1900 would need columns 1800 to
    // 1999 and takes the other branch.
    const bool inside = source.left >= 0 && source.top >= 0 && source.width > 0 && source.height > 0 &&
                        source.left + source.width <= screenWidth &&
                        source.top + source.height <= screenHeight;
    // Earlier GDI or GDI+ work on the picture must be finished before its memory is written
    // directly.
    GdiFlush();
    if (inside) {
        // Straight from memory to memory: each frozen pixel becomes a factor x factor block.
        const int stride = screenWidth * 4;
        libyuv::ARGBScale(
            m_screenBits + static_cast<size_t>(source.top) * stride + static_cast<size_t>(source.left) * 4,
            stride, source.width, source.height, reinterpret_cast<uint8_t*>(m_imageBits), m_width * 4,
            m_width, m_height, libyuv::kFilterNone);
    } else {
        // Beyond the frozen screen there is nothing to show: black, which the colour key lets through.
        PatBlt(m_imageDc, 0, 0, m_width, m_height, BLACKNESS);
        StretchBlt(m_imageDc, 0, 0, m_width, m_height, m_screenDc, source.left, source.top, source.width,
                   source.height, SRCCOPY);
        GdiFlush();
    }
    // Black outside the rounded shape: the image is the whole window's picture.
    for (int y = 0; y < m_height && y < static_cast<int>(m_spans.size()); ++y) {
        uint32_t* row = m_imageBits + static_cast<size_t>(y) * m_width;
        const std::pair<int, int> span = m_spans[static_cast<size_t>(y)];
        std::fill(row, row + span.first, 0u);
        std::fill(row + span.second, row + m_width, 0u);
    }
    // Comes after the blackening, so the rounded shape does not cut the mark.
    if (m_settings.showMouse) DrawCursorMark(m_imageDc, m_width, m_height);
    HDC dc = GetDC(m_hDlg);
    if (dc) {
        BlitTo(dc);
        ReleaseDC(m_hDlg, dc);
    }
    // What a pending paint would bring is on the screen already.
    ValidateRect(m_hDlg, nullptr);
    ++m_drawCount;
}

void ZoomDialog::BlitTo(HDC dc)
{
    if (!m_imageDc) return;
    BitBlt(dc, 0, 0, m_surfaceSize.cx, m_surfaceSize.cy, m_imageDc, 0, 0, SRCCOPY);
}

void ZoomDialog::DrawCursorMark(HDC dc, int width, int height)
{
    if (!m_markTried) {
        // Set before loading, so a missing or unreadable file is tried once and the mark then
        // stays off for this object.
        m_markTried = true;
        DuiLib::CRenderEngine::StartGdiplus();
        auto mark = std::make_unique<Gdiplus::Bitmap>(kMarkFile);
        if (mark->GetLastStatus() == Gdiplus::Ok) m_mark = std::move(mark);
    }
    if (!m_mark) return;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(m_mark.get(), width / 2 - kMarkHalf, height / 2 - kMarkHalf, kMarkSize, kMarkSize);
}
