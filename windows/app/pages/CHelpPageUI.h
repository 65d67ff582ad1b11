// The help tab: the presenter's keys explained, or the help picture, switched by a segment button.
// While it shows, the key actions leave the slide show alone (the help flag of the settings model).
#pragma once

#include <string>

#include "windows/app/pages/IPageUI.h"

class CHelpPageUI : public IPageUI {
public:
    static constexpr int kPageIndex = 4;
    static constexpr int kPresenterHelp = 0;
    static constexpr int kHelpPicture = 1;

    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void ReloadSettings() override;
    void SwitchVersion() override;

    int GetSegment() const { return m_segment; }
    // The segment button's picture for a segment, named from the program folder.
    static std::wstring SegmentImage(int segment);

private:
    void FindControls();
    void SwitchSegment(int segment);
    DuiLib::CControlUI* Find(const wchar_t* name);

    int m_segment = kPresenterHelp;
    bool m_found = false;
    DuiLib::CControlUI* m_pContainer = nullptr;
    DuiLib::CControlUI* m_pPresenter = nullptr;
    DuiLib::CControlUI* m_pImage = nullptr;
    DuiLib::CControlUI* m_pSegmentButton = nullptr;
    // The titles and texts, in the order of kHelpTexts.
    DuiLib::CControlUI* m_pTexts[15] = {};
};
