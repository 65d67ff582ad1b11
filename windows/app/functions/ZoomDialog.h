// The magnifier's own window: a plain dialog, layered with colour key black, that shows an enlarged
// part of the screen as it was when the magnifier was shown, in a rounded shape centred on the point.
// Everything but the constructor runs on the window's thread; KMBMagnifyManager posts the work there.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "windows/app/util/PendingMove.h"
#include "windows/ui/UIlib.h"

namespace Gdiplus {
class Bitmap;
}

// Asks the function manager to stop the current function (force 1 or 0).
using ZoomStopCallback = std::function<void(int force)>;

struct ZoomSettings {
    float factor = 2.0f;
    float borderRound = 0.5f;
    bool showMouse = false;
};

// The part of the frozen screen that fills a width x height window around a point of that image:
// left = x - width / factor / 2, top = y - height / factor / 2, size width / factor by height / factor.
struct ZoomSource {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
ZoomSource ComputeZoomSource(POINT inImage, int width, int height, float factor);

class ZoomDialog {
public:
    explicit ZoomDialog(ZoomStopCallback stopFunction = {});
    // Destroys the window; on its own thread.
    ~ZoomDialog();
    ZoomDialog(const ZoomDialog&) = delete;
    ZoomDialog& operator=(const ZoomDialog&) = delete;

    // Makes the dialog, shown at no size; on the thread whose loop it will live on. False without a window.
    bool Create();
    HWND GetHWND() const { return m_hDlg; }
    // Any thread.
    DuiLib::CWindowLink GetLink() const { return m_pm.GetLink(); }

    // Freezes the screen (and puts a copy on the clipboard), lays the veil over the last monitor and
    // shows the magnifier width x height centred on the point.
    void Show(const ZoomSettings& settings, int width, int height, POINT point);
    // Only while shown; the same point as the last drawn one is not drawn again.
    void MoveTo(POINT point);
    // Motion (posted by PostLatestPoint when the tick is not running): MoveTo the newest point at once,
    // then once a display frame on a steady tick while motion lasts.
    void StartMoves(const std::shared_ptr<PendingMove>& moves);
    // The motion tick runs.
    bool MoveTicking() const { return m_moves.Running(); }
    // A new size, drawn at the point even when it did not move.
    void Resize(int width, int height, POINT point);
    // Shrinks the magnifier and the veil to nothing and frees the work surfaces.
    void Hide();

    bool IsShown() const { return m_bShown; }
    // Draws done since creation: a move to the same point adds none.
    int GetDrawCount() const { return m_drawCount; }
    // What the last showing draws with.
    const ZoomSettings& GetSettings() const { return m_settings; }

private:
    static INT_PTR CALLBACK DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND hDlg);

    bool CaptureScreenToBuffer();
    // The capture, filled and out of every DC, goes to the clipboard, which owns it from then on.
    void HandToClipboard(HBITMAP capture);
    void FreeScreenBuffer();
    bool PrepareBuffers(int width, int height);
    void FreeBuffers();
    void DrawMask();
    void Place(POINT point);
    void Draw(POINT point);
    void DrawCursorMark(HDC dc, int width, int height);
    void BlitTo(HDC dc);

    HWND m_hDlg = nullptr;
    // Carries the work other threads post to this window (and drops it once the window is gone).
    DuiLib::CPaintManagerUI m_pm;
    ZoomStopCallback m_stopFunction;

    ZoomSettings m_settings;
    int m_width = 0;
    int m_height = 0;
    bool m_bShown = false;
    bool m_bHasLast = false;
    POINT m_lastPoint{};
    int m_drawCount = 0;
    // Under Wine a move and redraw costs this thread about a millisecond; motion comes every one.
    MoveTick m_moves;

    // The frozen virtual screen (32-bit, top-down) and where it starts.
    HDC m_screenDc = nullptr;
    HBITMAP m_screenBitmap = nullptr;
    HGDIOBJ m_screenOld = nullptr;
    const uint8_t* m_screenBits = nullptr;
    RECT m_screenRect{};

    // Image (the enlarged part, already cut to the rounded shape) and its 1-bit mask, width x height.
    HDC m_imageDc = nullptr;
    HBITMAP m_image = nullptr;
    uint32_t* m_imageBits = nullptr;
    HGDIOBJ m_imageOld = nullptr;
    HDC m_maskDc = nullptr;
    HBITMAP m_mask = nullptr;
    HGDIOBJ m_maskOld = nullptr;
    SIZE m_surfaceSize{};
    float m_maskRound = -1.0f;
    // Per row, the columns [first, second) inside the mask: what a move keeps of the enlarged picture.
    std::vector<std::pair<int, int>> m_spans;

    std::unique_ptr<Gdiplus::Bitmap> m_mark;
    bool m_markTried = false;
};
