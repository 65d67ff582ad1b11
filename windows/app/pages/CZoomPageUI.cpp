/*
 * Binds the magnifier's settings page to its controls and draws a live preview of the chosen zoom.
 * The base class edits the shape values through the kMagnifier table; this class adds the preview
 * control and three factor buttons. Filling the page or clicking a factor marks its button and
 * reaches BuildPreview, which cuts a region from the demonstration picture, enlarges it, saves it
 * as a PNG and hands that file to the control. ShowOwnControls has to bind the controls before the
 * other overrides use them.
 */
#include "windows/app/pages/CZoomPageUI.h"

#include <cwchar>

#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/TextUtils.h"

namespace {

// A button's index here is also its index in kFactorTexts, kZoomFactors and m_factors, and the
// choice MarkFactor computes, so a new order has to be made in all of them.
constexpr const wchar_t* kFactorButtons[3] = {L"FunSet_ZoomMom1_Bnt", L"FunSet_ZoomMom2_Bnt",
                                              L"FunSet_ZoomMom3_Bnt"};
constexpr const wchar_t* kFactorTexts[3] = {L"FunSet_SZoomMom1_Text", L"FunSet_SZoomMom2_Text",
                                            L"FunSet_SZoomMom3_Text"};

// Filled by position: the getter and setter pairs must follow the field order of
// FunctionShapeSettings.
const FunctionShapeSettings kMagnifier = {
    L"FunSet_Zoom_",
    "funset_zoom_style",
    0,
    0,
    {"zoom_border_round_tooltip", "zoom_aspectratio_tooltip", "zoom_alpha_tooltip"},
    &CPresenterConfig::GetZoomBorderRound,
    &CPresenterConfig::SetZoomBorderRound,
    &CPresenterConfig::GetZoomAspectRatio,
    &CPresenterConfig::SetZoomAspectRatio,
    &CPresenterConfig::GetZoomAlpha,
    &CPresenterConfig::SetZoomAlpha,
    &CPresenterConfig::GetZoomShowMouse,
    &CPresenterConfig::SetZoomShowMouse,
    &CPresenterConfig::GetZoomSaveStatu,
    &CPresenterConfig::SetZoomSaveStatu,
};

}  // namespace

CZoomPageUI::CZoomPageUI() : CFunctionShapePageUI(kMagnifier)
{
    // The picture unpacked from ImgRes.zip, beside the skins.
    const std::wstring path = DuiLib::CPaintManagerUI::GetResourceFolder() + L"bkimage\\Zoom.bmp";
    // Zero width and height keep the file's own size. A missing file leaves m_picture null, and
    // BuildPreview then returns without drawing.
    m_picture = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    m_pictureDC = CreateCompatibleDC(nullptr);
    if (m_pictureDC && m_picture) m_previousPicture = SelectObject(m_pictureDC, m_picture);
}

CZoomPageUI::~CZoomPageUI()
{
    // GDI does not delete a bitmap that is still selected into a device context, so the context's
    // first bitmap goes back before the picture is deleted.
    if (m_pictureDC && m_previousPicture) SelectObject(m_pictureDC, m_previousPicture);
    if (m_picture) DeleteObject(m_picture);
    if (m_pictureDC) DeleteDC(m_pictureDC);
}

std::wstring CZoomPageUI::PreviewFile(int height, float factor)
{
    wchar_t name[64] = {};
    // Height 116 and factor 1.5 give SubZoomPng\SubZoom_116_1.50.png.
    std::swprintf(name, 64, L"SubZoomPng\\SubZoom_%d_%0.2f.png", height, static_cast<double>(factor));
    return name;
}

void CZoomPageUI::ShowOwnControls(bool show)
{
    m_zoomWnd.Init(L"FunSet_ZoomWnd", "funset_zoom_style", Key(L"FunSet_ZoomWnd").c_str(), show);
    m_factorLogo.Init(L"FunSet_ZoomMom_Logo", "funset_zoom_style", Key(L"FunSet_ZoomMom_Logo").c_str(), show);
    for (int i = 0; i < 3; ++i) {
        m_factors[i].Init(kFactorButtons[i], "funset_zoom_style", Key(kFactorButtons[i]).c_str(), show);
        m_factorTexts[i].Init(kFactorTexts[i], "funset_zoom_style", Key(kFactorTexts[i]).c_str(), show);
    }
    m_zoomWnd.SetPos(kZoomWndPos.left, kZoomWndPos.top, kZoomWndPos.right, kZoomWndPos.bottom);
}

void CZoomPageUI::FillOwnControls()
{
    // A hand-edited factor would mark a button it is not and size the preview's source by it.
    const float factor = UsableZoomFactor(CPresenterConfig::GetInstance()->GetZoomMom());
    MarkFactor(factor);
    BuildPreview(factor);
}

void CZoomPageUI::OnShapeChanged()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const double ratio =
        ClampAspectRatio(TruncateWithin(config->GetZoomAspectRatio() * 100.0, 0, 100) / 100.0);
    RECT rc = m_zoomWnd.GetPos();
    // The width stays and the height follows the ratio: a width of 180 at 0.75 gives 135, so with
    // the top at 160 the bottom becomes 295.
    rc.bottom = static_cast<LONG>((rc.right - rc.left) * ratio) + rc.top;
    m_zoomWnd.SetPos(rc.left, rc.top, rc.right, rc.bottom);
    const double round = ClampBorderRound(config->GetZoomBorderRound());
    m_zoomWnd.SetBorderRound(static_cast<int>((rc.right - rc.left) * round),
                             static_cast<int>((rc.bottom - rc.top) * round));
}

void CZoomPageUI::OnOwnClick(const std::wstring& name)
{
    for (int i = 0; i < 3; ++i) {
        if (name == kFactorButtons[i]) {
            CPresenterConfig::GetInstance()->SetZoomMom(kZoomFactors[i], true);
            MarkFactor(kZoomFactors[i]);
            BuildPreview(kZoomFactors[i]);
            return;
        }
    }
}

void CZoomPageUI::MarkFactor(float factor)
{
    // Narrow bands stand in for float equality: about 1.5 is button 0, about 2.0 is button 1, and
    // any other factor falls to button 2.
    const int chosen = factor > 1.49999f && factor < 1.500001f  ? 0
                       : factor > 1.99999f && factor < 2.00001f ? 1
                                                                : 2;
    MarkChoice(m_factors, 3, chosen);
}

HBITMAP CZoomPageUI::CreateSourceBitmap(int width, int height, void** bits)
{
    // A DIB section of 32 bits whatever the display's depth, so its rows are what the scaler reads.
    const BITMAPINFO info = TopDownBitmapInfo(width, height);
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

void CZoomPageUI::BuildPreview(float factor)
{
    const RECT d = m_demonstration.GetPos();
    const RECT z = m_zoomWnd.GetPos();
    const int w = z.right - z.left;
    const int h = z.bottom - z.top;
    // Returns before the last height and factor are recorded, so a later call with usable geometry
    // still builds. It also keeps a zero factor out of the divisions below.
    if (w <= 0 || h <= 0 || factor <= 0 || m_pictureDC == nullptr || m_picture == nullptr) return;
    const int sw = static_cast<int>(w / factor);
    const int sh = static_cast<int>(h / factor);
    // The picture depends on the control's height and the factor; the source height alone repeats
    // (180 at 2x and 135 at 1.5x both cut 90 rows).
    if (h == m_lastHeight && factor == m_lastFactor) return;
    m_lastHeight = h;
    m_lastFactor = factor;
    if (sw <= 0 || sh <= 0) return;
    // Centres the cut on the preview's middle, in the demonstration control's coordinates. At 180
    // by 116 and 2x the cut is 90 by 58 and starts 45 right of and 29 below the preview's top left
    // corner.
    const int sx = static_cast<int>(z.left + w / 2 - d.left - (w / 2) / factor);
    const int sy = static_cast<int>(z.top + h / 2 - d.top - (h / 2) / factor);

    void* bits = nullptr;
    HBITMAP source = CreateSourceBitmap(sw, sh, &bits);
    if (source == nullptr || bits == nullptr) {
        if (source) DeleteObject(source);
        return;
    }
    HDC sourceDC = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(sourceDC, source);
    SetStretchBltMode(sourceDC, HALFTONE);
    StretchBlt(sourceDC, 0, 0, sw, sh, m_pictureDC, sx, sy, sw, sh, SRCCOPY | CAPTUREBLT);
    // GDI may batch its drawing: the flush completes the copy before ScaleArgbImage reads the
    // section's memory directly.
    GdiFlush();
    // Four bytes a pixel: 180 by 116 takes 83520 bytes.
    m_preview.assign(static_cast<size_t>(w) * h * 4, 0);
    ScaleArgbImage(static_cast<const uint8_t*>(bits), m_preview.data(), sw, sh, w, h);
    SelectObject(sourceDC, previous);
    DeleteDC(sourceDC);
    DeleteObject(source);
    ++m_previewBuilds;

    const std::wstring resources = DuiLib::CPaintManagerUI::GetResourceFolder();
    const std::wstring folder = resources + L"SubZoomPng";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring temp = folder + L"\\SubZoomTemp.bmp";
    SaveBitmapFile(m_preview.data(), w, h, 32, 0, temp.c_str());
    const std::wstring file = PreviewFile(h, factor);
    ConvertImageToPng(temp.c_str(), (resources + file).c_str());
    m_zoomWnd.SetBkImage((L"file='" + file + L"'").c_str());
}
