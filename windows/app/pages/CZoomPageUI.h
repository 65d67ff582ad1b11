// Sub-page 2 of the function settings: the magnifier's corners, shape, opacity and zoom factor, the
// centre mark and the keep switch, with a live preview cut from the demonstration picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/CFunctionShapePageUI.h"

class CZoomPageUI : public CFunctionShapePageUI {
public:
    CZoomPageUI();
    ~CZoomPageUI() override;

    // Where the preview control starts at every showing.
    static constexpr RECT kZoomWndPos = {457, 160, 637, 276};
    // The PNG of the preview of that height and factor, relative to the resource folder.
    static std::wstring PreviewFile(int height, float factor);
    // How many previews were built (a factor already shown builds none).
    int GetPreviewBuilds() const { return m_previewBuilds; }
    // The bitmap the preview's source is cut into: 32 bits a pixel whatever the display.
    static HBITMAP CreateSourceBitmap(int width, int height, void** bits);

protected:
    void ShowOwnControls(bool show) override;
    void FillOwnControls() override;
    void OnOwnClick(const std::wstring& name) override;
    void OnShapeChanged() override;

private:
    void MarkFactor(float factor);
    void BuildPreview(float factor);

    CDuilibLabel m_zoomWnd;
    CDuilibLabel m_factorLogo;
    CDuilibButton m_factors[3];
    CDuilibLabel m_factorTexts[3];

    // The demonstration picture, kept selected into its own memory context for the page's life.
    HDC m_pictureDC = nullptr;
    HBITMAP m_picture = nullptr;
    HGDIOBJ m_previousPicture = nullptr;
    std::vector<uint8_t> m_preview;
    // What the preview shown was built for.
    int m_lastHeight = 0;
    float m_lastFactor = 0;
    int m_previewBuilds = 0;
};
