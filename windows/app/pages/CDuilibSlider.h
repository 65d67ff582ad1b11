// A page's hold on one slider of the main window: three controls, a track (a bar), a fill over it
// whose right edge shows the value, and the slider control the user drags, over both.
#pragma once

#include "windows/app/pages/CDuilibBinder.h"

class CDuilibSlider : public CDuilibBinder {
public:
    // The track, placed by the list's "pos" (left, top), "width" and "height".
    void Init(LPCWSTR name, const char* section, const char* key, bool visible);
    // The fill; its list is read afresh each time, then placed as the track.
    void InitFill(LPCWSTR name, const char* section, const char* key, bool visible);
    // The slider control; its list is read afresh each time.
    void InitSlider(LPCWSTR name, const char* section, const char* key, bool visible);

    void SetMinValue(int value);
    void SetMaxValue(int value);
    int GetValue() const;
    // Kept within [min, max]; nothing when the range is empty. Moves the fill, then the slider.
    void SetValue(int value);
    // On the slider control.
    void SetToolTip(const std::wstring& text);
    // The slider control, and only when all three controls are bound.
    void SetVisible(bool visible);

private:
    DuiLib::CSliderUI* Slider() const;
    static void Place(DuiLib::CControlUI* control, const std::wstring& list);

    DuiLib::CControlUI* m_pFill = nullptr;
    DuiLib::CControlUI* m_pSlider = nullptr;
};
