// The blank-screen setting window: a small modal window where the user picks what the blank screen
// shows for one device variant (0 presenter, 1 mouse kinds): one of ten colours, or one of up to three
// pictures of their own. Nothing is stored until OK. Its own thread only (the one that runs it).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "windows/ui/UIlib.h"

class CBlankScreenSetting : public DuiLib::WindowImplBase {
public:
    static constexpr int kColorCount = 10;
    static constexpr int kImageCount = 3;
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 600;
    // Where the window sits, from the main window's top left corner.
    static constexpr int kOffsetX = 245;
    static constexpr int kOffsetY = 135;

    CBlankScreenSetting(LPCWSTR skinFile, int variant);

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

    // The text a picture slot shows for a file: the kit's image string.
    static std::wstring PictureEntry(const std::wstring& path);
    // Only PNG, JPG and BMP files, by their exact lower-case extension.
    static bool IsAcceptedPicture(const std::wstring& path);

    int GetSelectType() const { return m_selectType; }
    int GetSelectIndex() const { return m_selectIndex; }
    const std::vector<std::wstring>& GetPictures() const { return m_pictures; }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skinFile; }
    LPCWSTR GetWindowClassName() const override { return L"CBlankScreenSetting"; }

private:
    void FindControls();
    void MarkColors();
    void RefreshPictures();
    void ChoosePicture();
    // False (with the refusal shown) when config.ini could not take the whole choice.
    bool StoreChoice();
    void ShowRefusal();

    DuiLib::CDuiString m_skinFile;
    int m_variant;
    int m_selectType;
    int m_selectIndex;
    std::vector<std::wstring> m_pictures;

    DuiLib::CButtonUI* m_pColors[kColorCount] = {};
    DuiLib::CButtonUI* m_pImages[kImageCount] = {};
    DuiLib::CButtonUI* m_pDeletes[kImageCount] = {};
    DuiLib::CLabelUI* m_pTitle = nullptr;
    DuiLib::CLabelUI* m_pInsertLabel = nullptr;
    DuiLib::CButtonUI* m_pInsertButton = nullptr;
    DuiLib::CButtonUI* m_pOkButton = nullptr;
    DuiLib::CButtonUI* m_pCancelButton = nullptr;
};

// Runs the window modally over parent for the variant, with the dialog-open flag set meanwhile, and
// deletes it. True when the user left it with OK and the choice was stored.
bool RunBlankScreenSetting(HWND parent, int variant);
