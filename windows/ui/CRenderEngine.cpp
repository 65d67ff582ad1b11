#include "windows/ui/CRenderEngine.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <mutex>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/UIGdiplus.h"

namespace DuiLib {

namespace {

void AddRoundRect(Gdiplus::GraphicsPath& path, const RECT& rc, SIZE round)
{
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    const int dx = std::max(1, std::min<int>(round.cx, w));
    const int dy = std::max(1, std::min<int>(round.cy, h));
    path.AddArc(static_cast<int>(rc.left), static_cast<int>(rc.top), dx, dy, 180.0f, 90.0f);
    path.AddArc(static_cast<int>(rc.right - dx), static_cast<int>(rc.top), dx, dy, 270.0f, 90.0f);
    path.AddArc(static_cast<int>(rc.right - dx), static_cast<int>(rc.bottom - dy), dx, dy, 0.0f, 90.0f);
    path.AddArc(static_cast<int>(rc.left), static_cast<int>(rc.bottom - dy), dx, dy, 90.0f, 90.0f);
    path.CloseFigure();
}

bool IsRound(SIZE round) { return round.cx > 0 && round.cy > 0; }

Gdiplus::Color ToGdiplusColor(DWORD argb)
{
    return Gdiplus::Color(static_cast<BYTE>(argb >> 24), static_cast<BYTE>(argb >> 16),
                          static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
}

const wchar_t* SkipBlanks(const wchar_t* p)
{
    while (*p && std::iswspace(*p)) ++p;
    return p;
}

}  // namespace

bool CRenderEngine::ParseColor(LPCWSTR value, DWORD& color)
{
    if (!value) return false;
    const wchar_t* p = SkipBlanks(value);
    bool hex = false;
    if (*p == L'#') {
        hex = true;
        ++p;
    } else if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
        hex = true;
        p += 2;
    }
    wchar_t* end = nullptr;
    unsigned long v = std::wcstoul(p, &end, hex ? 16 : 10);
    if (end == p || *SkipBlanks(end) != 0) return false;
    color = static_cast<DWORD>(v);
    if (hex && end - p == 6) color |= 0xFF000000;
    return true;
}

bool CRenderEngine::ParseRect(LPCWSTR value, RECT& rc)
{
    rc = RECT{};
    if (!value) return false;
    LONG* fields[] = {&rc.left, &rc.top, &rc.right, &rc.bottom};
    const wchar_t* p = value;
    int parsed = 0;
    for (LONG* field : fields) {
        wchar_t* end = nullptr;
        long v = std::wcstol(p, &end, 10);
        if (end == p) break;
        *field = v;
        ++parsed;
        p = SkipBlanks(end);
        if (*p != L',') break;
        ++p;
    }
    return parsed > 0;
}

bool CRenderEngine::ParseSize(LPCWSTR value, SIZE& size)
{
    RECT rc;
    bool ok = ParseRect(value, rc);
    size.cx = rc.left;
    size.cy = rc.top;
    return ok;
}

bool CRenderEngine::ParseBool(LPCWSTR value)
{
    if (!value) return false;
    return _wcsicmp(value, L"true") == 0 || std::wcscmp(value, L"1") == 0;
}

bool CRenderEngine::ParseImageString(LPCWSTR image, TDrawInfoUI& info)
{
    info = TDrawInfoUI{};
    if (!image) return false;
    const wchar_t* p = SkipBlanks(image);
    if (!std::wcschr(p, L'=')) {
        std::wstring file(p);
        while (!file.empty() && std::iswspace(file.back())) file.pop_back();
        info.sFile = file;
        return !info.sFile.empty();
    }
    while (*p) {
        p = SkipBlanks(p);
        const wchar_t* keyStart = p;
        while (*p && *p != L'=' && !std::iswspace(*p)) ++p;
        std::wstring key(keyStart, p);
        p = SkipBlanks(p);
        if (*p != L'=') break;
        p = SkipBlanks(p + 1);
        std::wstring value;
        if (*p == L'\'' || *p == L'"') {
            wchar_t quote = *p++;
            const wchar_t* start = p;
            while (*p && *p != quote) ++p;
            value.assign(start, p);
            if (*p) ++p;
        } else {
            const wchar_t* start = p;
            while (*p && !std::iswspace(*p)) ++p;
            value.assign(start, p);
        }
        if (key == L"file" || key == L"res") {
            info.sFile = value;
        } else if (key == L"source") {
            info.bSource = ParseRect(value.c_str(), info.rcSource);
        } else if (key == L"dest") {
            info.bDest = ParseRect(value.c_str(), info.rcDest);
        } else if (key == L"corner") {
            ParseRect(value.c_str(), info.rcCorner);
        } else if (key == L"fade") {
            info.uFade = static_cast<BYTE>(std::clamp<long>(std::wcstol(value.c_str(), nullptr, 10), 0, 255));
        } else if (key == L"mask") {
            info.bMask = ParseColor(value.c_str(), info.dwMask);
        }
    }
    return !info.sFile.empty();
}

COLORREF CRenderEngine::ToColorRef(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void CRenderEngine::StartGdiplus()
{
    // Started once for the process and never shut down: windows may paint until the very end.
    static std::once_flag once;
    std::call_once(once, [] {
        static ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    });
}

Gdiplus::Bitmap* CRenderEngine::LoadBitmapFile(LPCWSTR path)
{
    StartGdiplus();
    if (!path || !*path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> file(Gdiplus::Bitmap::FromFile(path, FALSE));
    if (!file || file->GetLastStatus() != Gdiplus::Ok) return nullptr;
    const INT w = static_cast<INT>(file->GetWidth());
    const INT h = static_cast<INT>(file->GetHeight());
    if (w <= 0 || h <= 0) return nullptr;
    // A copy in memory, so that the file is not held open and drawing needs no conversion.
    auto* copy = new Gdiplus::Bitmap(w, h, PixelFormat32bppPARGB);
    {
        Gdiplus::Graphics g(copy);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.DrawImage(file.get(), Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    }
    return copy;
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color, SIZE round)
{
    if (color <= 0x00FFFFFF || rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (!IsRound(round) && (color >> 24) == 0xFF) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(color));
        FillRect(hDC, &rc, brush);
        DeleteObject(brush);
        return;
    }
    StartGdiplus();
    Gdiplus::Graphics g(hDC);
    Gdiplus::SolidBrush brush(ToGdiplusColor(color));
    if (IsRound(round)) {
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::GraphicsPath path;
        AddRoundRect(path, rc, round);
        g.FillPath(&brush, &path);
    } else {
        g.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                        static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
    }
}

void CRenderEngine::DrawSolidColor(HDC hDC, const RECT& rc, DWORD color, SIZE round)
{
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    if (IsRound(round)) {
        // The region's right and bottom edges lie outside it: one more, so it covers rc.
        HRGN region = CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, round.cx, round.cy);
        FillRgn(hDC, region, brush);
        DeleteObject(region);
    } else {
        FillRect(hDC, &rc, brush);
    }
    DeleteObject(brush);
}

void CRenderEngine::DrawBorder(HDC hDC, const RECT& rc, int size, DWORD color, SIZE round)
{
    if (size <= 0 || color <= 0x00FFFFFF || rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (!IsRound(round)) {
        RECT edges[] = {{rc.left, rc.top, rc.right, rc.top + size},
                        {rc.left, rc.bottom - size, rc.right, rc.bottom},
                        {rc.left, rc.top, rc.left + size, rc.bottom},
                        {rc.right - size, rc.top, rc.right, rc.bottom}};
        for (const RECT& edge : edges) DrawColor(hDC, edge, color);
        return;
    }
    StartGdiplus();
    Gdiplus::Graphics g(hDC);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(ToGdiplusColor(color), static_cast<Gdiplus::REAL>(size));
    RECT inner = {rc.left + size / 2, rc.top + size / 2, rc.right - (size + 1) / 2,
                  rc.bottom - (size + 1) / 2};
    Gdiplus::GraphicsPath path;
    AddRoundRect(path, inner, round);
    g.DrawPath(&pen, &path);
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                                    const RECT& rcClip, LPCWSTR image, SIZE round)
{
    TDrawInfoUI info;
    if (!pManager || !ParseImageString(image, info)) return false;
    Gdiplus::Bitmap* bitmap = pManager->GetImage(info.sFile.c_str());
    if (!bitmap) return false;

    const int imageW = static_cast<int>(bitmap->GetWidth());
    const int imageH = static_cast<int>(bitmap->GetHeight());
    RECT src = {0, 0, imageW, imageH};
    if (info.bSource) {
        src.left = std::clamp<LONG>(info.rcSource.left, 0, imageW);
        src.top = std::clamp<LONG>(info.rcSource.top, 0, imageH);
        src.right = std::clamp<LONG>(info.rcSource.right, src.left, imageW);
        src.bottom = std::clamp<LONG>(info.rcSource.bottom, src.top, imageH);
    }
    RECT dest = rcItem;
    if (info.bDest) {
        dest = {rcItem.left + info.rcDest.left, rcItem.top + info.rcDest.top, rcItem.left + info.rcDest.right,
                rcItem.top + info.rcDest.bottom};
    }
    RECT clip;
    if (!IntersectRect(&clip, &rcClip, &dest)) return true;
    if (src.right <= src.left || src.bottom <= src.top) return true;

    StartGdiplus();
    Gdiplus::Graphics g(hDC);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
    g.SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top),
              Gdiplus::CombineModeIntersect);
    if (IsRound(round)) {
        Gdiplus::GraphicsPath path;
        AddRoundRect(path, rcItem, round);
        g.SetClip(&path, Gdiplus::CombineModeIntersect);
    }
    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    if (info.uFade < 255) {
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                        {0, 1, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, info.uFade / 255.0f, 0},
                                        {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&matrix);
    }
    if (info.bMask) {
        Gdiplus::Color key = ToGdiplusColor(info.dwMask | 0xFF000000);
        attributes.SetColorKey(key, key);
    }

    auto piece = [&](int dl, int dt, int dr, int db, int sl, int st, int sr, int sb) {
        if (dr <= dl || db <= dt || sr <= sl || sb <= st) return;
        g.DrawImage(bitmap, Gdiplus::Rect(dl, dt, dr - dl, db - dt), sl, st, sr - sl, sb - st,
                    Gdiplus::UnitPixel, &attributes);
    };
    const RECT& c = info.rcCorner;
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        piece(dest.left, dest.top, dest.right, dest.bottom, src.left, src.top, src.right, src.bottom);
        return true;
    }
    // Nine-grid: the corners keep their size, the edges and the middle stretch.
    const int dx[4] = {static_cast<int>(dest.left), static_cast<int>(dest.left + c.left),
                       static_cast<int>(dest.right - c.right), static_cast<int>(dest.right)};
    const int dy[4] = {static_cast<int>(dest.top), static_cast<int>(dest.top + c.top),
                       static_cast<int>(dest.bottom - c.bottom), static_cast<int>(dest.bottom)};
    const int sx[4] = {static_cast<int>(src.left), static_cast<int>(src.left + c.left),
                       static_cast<int>(src.right - c.right), static_cast<int>(src.right)};
    const int sy[4] = {static_cast<int>(src.top), static_cast<int>(src.top + c.top),
                       static_cast<int>(src.bottom - c.bottom), static_cast<int>(src.bottom)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            piece(dx[col], dy[row], dx[col + 1], dy[row + 1], sx[col], sy[row], sx[col + 1], sy[row + 1]);
        }
    }
    return true;
}

void CRenderEngine::DrawTextString(HDC hDC, CPaintManagerUI* pManager, const RECT& rc, LPCWSTR text,
                                   DWORD color, int font, UINT style)
{
    if (!text || !*text || rc.right <= rc.left || rc.bottom <= rc.top) return;
    HFONT hFont = pManager ? pManager->GetFont(font) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ oldFont = SelectObject(hDC, hFont);
    int oldMode = SetBkMode(hDC, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hDC, ToColorRef(color));
    RECT box = rc;
    style |= DT_NOPREFIX;
    if ((style & DT_WORDBREAK) && !(style & DT_SINGLELINE) && (style & (DT_VCENTER | DT_BOTTOM))) {
        // DrawText places only single lines vertically; wrapped text is measured and placed here.
        RECT measure = rc;
        DrawTextW(hDC, text, -1, &measure, (style & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        const LONG textH = measure.bottom - measure.top;
        const LONG boxH = rc.bottom - rc.top;
        if (textH < boxH) box.top += (style & DT_VCENTER) ? (boxH - textH) / 2 : boxH - textH;
        style &= ~(DT_VCENTER | DT_BOTTOM);
    }
    DrawTextW(hDC, text, -1, &box, style);
    SetTextColor(hDC, oldColor);
    SetBkMode(hDC, oldMode);
    SelectObject(hDC, oldFont);
}

}  // namespace DuiLib
