#include "windows/app/pages/CZoomPageUI.h"

#include <cwchar>

#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"

namespace {

constexpr const char* kStyle = "funset_zoom_style";
constexpr int kCornerMin = 0, kCornerMax = 100;
constexpr int kRatioMin = 30, kRatioMax = 100;
constexpr int kAlphaMin = 0, kAlphaMax = 100;
constexpr double kRatioFloor = 0.3;
constexpr double kRatioCeiling = 1.0;
constexpr float kFactors[3] = {1.5f, 2.0f, 2.5f};
constexpr const wchar_t* kFactorButtons[3] = {L"FunSet_ZoomMom1_Bnt", L"FunSet_ZoomMom2_Bnt",
                                              L"FunSet_ZoomMom3_Bnt"};
constexpr const wchar_t* kFactorTexts[3] = {L"FunSet_SZoomMom1_Text", L"FunSet_SZoomMom2_Text",
                                            L"FunSet_SZoomMom3_Text"};

std::string Key(const std::wstring& control)
{
    return std::string(kStyle) + "_" + std::string(control.begin(), control.end());
}

// A hand-edited ratio outside the slider would give a preview taller than anything the window holds.
double ClampRatio(double ratio)
{
    return ratio < kRatioFloor ? kRatioFloor : ratio > kRatioCeiling ? kRatioCeiling : ratio;
}

}  // namespace

CZoomPageUI::CZoomPageUI()
{
    // The picture unpacked from ImgRes.zip, beside the skins.
    const std::wstring path = DuiLib::CPaintManagerUI::GetResourceFolder() + L"bkimage\\Zoom.bmp";
    m_picture = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    m_pictureDC = CreateCompatibleDC(nullptr);
    if (m_pictureDC && m_picture) m_previousPicture = SelectObject(m_pictureDC, m_picture);
}

CZoomPageUI::~CZoomPageUI()
{
    if (m_pictureDC && m_previousPicture) SelectObject(m_pictureDC, m_previousPicture);
    if (m_picture) DeleteObject(m_picture);
    if (m_pictureDC) DeleteDC(m_pictureDC);
}

std::wstring CZoomPageUI::PreviewFile(int height, float factor)
{
    wchar_t name[64] = {};
    std::swprintf(name, 64, L"SubZoomPng\\SubZoom_%d_%0.2f.png", height, static_cast<double>(factor));
    return name;
}

void CZoomPageUI::Show(bool show)
{
    m_demonstration.Init(L"FunSet_demonstration", kStyle, Key(L"demonstration").c_str(), show);
    m_zoomWnd.Init(L"FunSet_ZoomWnd", kStyle, Key(L"FunSet_ZoomWnd").c_str(), show);
    m_mouseCenter.Init(L"FunSet_Mouse_Center", kStyle, Key(L"demonstration_mouse_center").c_str(), show);
    const struct {
        CDuilibSlider& slider;
        const wchar_t* part;
    } sliders[] = {{m_corner, L"W"}, {m_ratio, L"H"}, {m_alpha, L"alpha"}};
    for (const auto& s : sliders) {
        const std::wstring base = std::wstring(L"FunSet_Zoom_") + s.part;
        s.slider.Init((base + L"_ProgressBar1").c_str(), kStyle, Key(base + L"_ProgressBar1").c_str(), show);
        s.slider.InitFill((base + L"_ProgressBar2").c_str(), kStyle, Key(base + L"_ProgressBar2").c_str(),
                          show);
        s.slider.InitSlider((base + L"_Slider").c_str(), kStyle, Key(base + L"_Slider").c_str(), show);
    }
    const struct {
        CDuilibLabel& label;
        const wchar_t* name;
    } labels[] = {{m_cornerLogo, L"FunSet_Zoom_W_Logo"},
                  {m_cornerRatioLogo, L"FunSet_Zoom_W_H_Logo"},
                  {m_ratioLogo, L"FunSet_Zoom_H_Logo"},
                  {m_alphaLogo, L"FunSet_Zoom_alpha_Logo"},
                  {m_factorLogo, L"FunSet_ZoomMom_Logo"},
                  {m_factorTexts[0], kFactorTexts[0]},
                  {m_factorTexts[1], kFactorTexts[1]},
                  {m_factorTexts[2], kFactorTexts[2]},
                  {m_showMouseLogo, L"FunSet_Zoom_ShowMouse_Logo"},
                  {m_showMouseText, L"FunSet_Zoom_ShowMouse_Text"},
                  {m_saveStatuLogo, L"FunSet_Zoom_SaveStatu_Logo"},
                  {m_saveStatuText, L"FunSet_Zoom_SaveStatu_Text"}};
    for (const auto& l : labels) l.label.Init(l.name, kStyle, Key(l.name).c_str(), show);
    for (int i = 0; i < 3; ++i)
        m_factors[i].Init(kFactorButtons[i], kStyle, Key(kFactorButtons[i]).c_str(), show);
    m_showMouse.Init(L"FunSet_Zoom_ShowMouse_Bnt", kStyle, Key(L"FunSet_Zoom_ShowMouse_Bnt").c_str(), show);
    m_saveStatu.Init(L"FunSet_Zoom_SaveStatu_Bnt", kStyle, Key(L"FunSet_Zoom_SaveStatu_Bnt").c_str(), show);
    m_zoomWnd.SetPos(kZoomWndPos.left, kZoomWndPos.top, kZoomWndPos.right, kZoomWndPos.bottom);
    if (!show) return;

    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_corner.SetMinValue(kCornerMin);
    m_corner.SetMaxValue(kCornerMax);
    m_ratio.SetMinValue(kRatioMin);
    m_ratio.SetMaxValue(kRatioMax);
    m_alpha.SetMinValue(kAlphaMin);
    m_alpha.SetMaxValue(kAlphaMax);
    m_corner.SetValue(
        ClampInt(static_cast<int>(config->GetZoomBorderRound() * 2.0 * 100.0), kCornerMin, kCornerMax));
    m_ratio.SetValue(ClampInt(static_cast<int>(config->GetZoomAspectRatio() * 100.0), kRatioMin, kRatioMax));
    m_alpha.SetValue(
        ClampInt(static_cast<int>(config->GetZoomAlpha() / 255.0 * 100.0), kAlphaMin, kAlphaMax));
    ShapeZoomWnd();
    SetToolTips();
    MarkFactor(config->GetZoomMom());
    BuildPreview(config->GetZoomMom());
    const bool showMouse = config->GetZoomShowMouse();
    m_mouseCenter.SetVisible(showMouse);
    m_showMouse.SetNormalImage(SwitchImage(showMouse));
    m_saveStatu.SetNormalImage(SwitchImage(config->GetZoomSaveStatu()));
    m_showMouseText.SetText("funset", "fun_set_circle");
    m_saveStatuText.SetText("funset", "fun_set_status");
}

void CZoomPageUI::SetToolTips()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_corner.SetToolTip(
        ToolTipText("zoom_border_round_tooltip", NumberText(L"%.2f", config->GetZoomBorderRound())));
    m_ratio.SetToolTip(ToolTipText("zoom_aspectratio_tooltip",
                                   NumberText(L"1 : %.2f", ClampRatio(config->GetZoomAspectRatio()))));
    double p = config->GetZoomAlpha() / 255.0;
    if (p <= 0) p = 0.01;
    m_alpha.SetToolTip(ToolTipText("zoom_alpha_tooltip", PercentText(static_cast<int>(p * 100))));
}

void CZoomPageUI::ShapeZoomWnd()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const double ratio = ClampRatio(static_cast<int>(config->GetZoomAspectRatio() * 100.0) / 100.0);
    RECT rc = m_zoomWnd.GetPos();
    rc.bottom = static_cast<LONG>((rc.right - rc.left) * ratio) + rc.top;
    m_zoomWnd.SetPos(rc.left, rc.top, rc.right, rc.bottom);
    const double round = config->GetZoomBorderRound();
    m_zoomWnd.SetBorderRound(static_cast<int>((rc.right - rc.left) * round),
                             static_cast<int>((rc.bottom - rc.top) * round));
}

void CZoomPageUI::MarkFactor(float factor)
{
    const int chosen = factor > 1.49999f && factor < 1.500001f  ? 0
                       : factor > 1.99999f && factor < 2.00001f ? 1
                                                                : 2;
    MarkChoice(m_factors, 3, chosen);
}

void CZoomPageUI::BuildPreview(float factor)
{
    const RECT d = m_demonstration.GetPos();
    const RECT z = m_zoomWnd.GetPos();
    const int w = z.right - z.left;
    const int h = z.bottom - z.top;
    if (w <= 0 || h <= 0 || factor <= 0 || m_pictureDC == nullptr || m_picture == nullptr) return;
    const int sw = static_cast<int>(w / factor);
    const int sh = static_cast<int>(h / factor);
    if (sh == m_lastSourceHeight) return;
    m_lastSourceHeight = sh;
    if (sw <= 0 || sh <= 0) return;
    const int sx = static_cast<int>(z.left + w / 2 - d.left - (w / 2) / factor);
    const int sy = static_cast<int>(z.top + h / 2 - d.top - (h / 2) / factor);

    // A DIB section of 32 bits whatever the display's depth, so its rows are what the scaler reads.
    const BITMAPINFO info = TopDownBitmapInfo(sw, sh);
    void* bits = nullptr;
    HBITMAP source = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (source == nullptr || bits == nullptr) {
        if (source) DeleteObject(source);
        return;
    }
    HDC sourceDC = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(sourceDC, source);
    SetStretchBltMode(sourceDC, HALFTONE);
    StretchBlt(sourceDC, 0, 0, sw, sh, m_pictureDC, sx, sy, sw, sh, SRCCOPY | CAPTUREBLT);
    GdiFlush();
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

void CZoomPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    const bool click = msg.sType == L"click";
    const bool value = msg.sType == L"valuechanged" || msg.sType == L"movevaluechanged";
    if (!click && !value) return;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const std::wstring name = msg.pSender ? msg.pSender->GetName().c_str() : L"";
    if (click && name == L"FunSet_Zoom_ShowMouse_Bnt") {
        const bool on = !config->GetZoomShowMouse();
        m_mouseCenter.SetVisible(on);
        m_showMouse.SetNormalImage(SwitchImage(on));
        config->SetZoomShowMouse(on, true);
    } else if (click && name == L"FunSet_Zoom_SaveStatu_Bnt") {
        const bool on = !config->GetZoomSaveStatu();
        m_saveStatu.SetNormalImage(SwitchImage(on));
        config->SetZoomSaveStatu(on, true);
    } else if (value && name == L"FunSet_Zoom_W_Slider") {
        const int v = m_corner.GetValue();
        m_corner.SetValue(v);
        config->SetZoomBorderRound(static_cast<float>(v / 200.0), true);
        SetToolTips();
        ShapeZoomWnd();
    } else if (value && name == L"FunSet_Zoom_H_Slider") {
        const int v = m_ratio.GetValue();
        config->SetZoomAspectRatio(static_cast<float>(ClampRatio(v / 100.0)), true);
        m_ratio.SetValue(v);
        ShapeZoomWnd();
        SetToolTips();
    } else if (value && name == L"FunSet_Zoom_alpha_Slider") {
        const int v = m_alpha.GetValue();
        config->SetZoomAlpha(v * 255 / 100, true);
        m_alpha.SetValue(v);
        SetToolTips();
    } else if (click) {
        for (int i = 0; i < 3; ++i) {
            if (name == kFactorButtons[i]) {
                config->SetZoomMom(kFactors[i], true);
                MarkFactor(kFactors[i]);
                BuildPreview(kFactors[i]);
                break;
            }
        }
    }
    PostMessageW(GetMainWindowHandle(), WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
}
