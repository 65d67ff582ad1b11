// Sub-page 2 of the function settings: the magnifier's corners, shape, opacity and zoom factor, the
// centre mark and the keep switch, with a live preview cut from the demonstration picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/CDuilibSlider.h"
#include "windows/app/pages/IPageUI.h"

class CZoomPageUI : public IPageUI {
public:
    CZoomPageUI();
    ~CZoomPageUI() override;

    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    // Where the preview control starts at every showing.
    static constexpr RECT kZoomWndPos = {457, 160, 637, 276};
    // The PNG of the preview of that height and factor, relative to the resource folder.
    static std::wstring PreviewFile(int height, float factor);
    // How many previews were built (a factor already shown builds none).
    int GetPreviewBuilds() const { return m_previewBuilds; }

private:
    void SetToolTips();
    void ShapeZoomWnd();
    void MarkFactor(float factor);
    void BuildPreview(float factor);

    CDuilibLabel m_demonstration;
    CDuilibLabel m_zoomWnd;
    CDuilibLabel m_mouseCenter;
    CDuilibSlider m_corner;
    CDuilibSlider m_ratio;
    CDuilibSlider m_alpha;
    CDuilibLabel m_cornerLogo;
    CDuilibLabel m_cornerRatioLogo;
    CDuilibLabel m_ratioLogo;
    CDuilibLabel m_alphaLogo;
    CDuilibLabel m_factorLogo;
    CDuilibButton m_factors[3];
    CDuilibLabel m_factorTexts[3];
    CDuilibLabel m_showMouseLogo;
    CDuilibLabel m_showMouseText;
    CDuilibButton m_showMouse;
    CDuilibLabel m_saveStatuLogo;
    CDuilibLabel m_saveStatuText;
    CDuilibButton m_saveStatu;

    // The demonstration picture, kept selected into its own memory context for the page's life.
    HDC m_pictureDC = nullptr;
    HBITMAP m_picture = nullptr;
    HGDIOBJ m_previousPicture = nullptr;
    std::vector<uint8_t> m_preview;
    int m_lastSourceHeight = 0;
    int m_previewBuilds = 0;
};
