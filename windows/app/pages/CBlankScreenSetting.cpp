#include "windows/app/pages/CBlankScreenSetting.h"

#include <cwchar>

#include "windows/app/functions/CBlankScreenUI.h"
#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/util/DesktopSeams.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

// Pure red as a colour reference: the skin never draws it, so nothing turns see-through by chance.
constexpr COLORREF kTransparentKey = 0x000000FF;
constexpr BYTE kWindowAlpha = 240;
constexpr int kSelectedBorder = 3;
constexpr DWORD kSelectedBorderColor = 0xFF0098FE;
constexpr SIZE kSelectedCorners = {10, 10};

std::wstring ColorImage(int n)
{
    return L"file='button\\FunctionSet\\Custom\\Color" + std::to_wstring(n) + L".png'";
}
std::wstring ColorSelectImage(int n)
{
    return L"file='button\\FunctionSet\\Custom\\Color_Select" + std::to_wstring(n) + L".png'";
}
std::wstring SlotImage(int n)
{
    return L"file='button\\FunctionSet\\Custom\\Image" + std::to_wstring(n) + L".png'";
}
std::wstring SlotHotImage(int n)
{
    return L"file='button\\FunctionSet\\Custom\\Image_Select" + std::to_wstring(n) + L".png'";
}

// n (1-based) when name is prefix + n + suffix for n in 1..count, else 0.
int NumberedName(const std::wstring& name, const wchar_t* prefix, const wchar_t* suffix, int count)
{
    for (int n = 1; n <= count; ++n)
        if (name == prefix + std::to_wstring(n) + suffix) return n;
    return 0;
}

bool HasLineBreak(const std::wstring& text) { return text.find_first_of(L"\r\n") != std::wstring::npos; }

void SetBlankScreenText(DuiLib::CControlUI* control, const char* key)
{
    if (control) control->SetText(CLanguageConfig::GetString("blankscreen", key).c_str());
}

}  // namespace

CBlankScreenSetting::CBlankScreenSetting(LPCWSTR skinFile, int variant)
    : m_skinFile(skinFile), m_variant(variant)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_selectType = config->GetSelectType(variant);
    m_selectIndex = config->GetSelectIndex(variant);
    for (int n = 1; n <= kImageCount; ++n) {
        // One form for every entry, whatever wrote the file, so the slots show it and a picture chosen
        // again is known.
        std::wstring entry = StoredPictureImage(config->GetImageUrl(n, variant));
        if (!entry.empty()) m_pictures.push_back(std::move(entry));
    }
}

std::wstring CBlankScreenSetting::PictureEntry(const std::wstring& path)
{
    // A picture whose path the code page cannot hold is kept by its short form, which config.ini can.
    std::string ansi;
    return ImageFileAttribute(PathToAnsi(path, &ansi) ? AnsiToWide(ansi) : path);
}

bool CBlankScreenSetting::IsAcceptedPicture(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    if (path.empty() || dot == std::wstring::npos) return false;
    const std::wstring extension = path.substr(dot);
    return extension == L".png" || extension == L".jpg" || extension == L".bmp";
}

void CBlankScreenSetting::InitWindow()
{
    // The layered style is set, never toggled: the skin's alpha has made the window layered already.
    m_pm.SetLayeredAttributes(kTransparentKey, kWindowAlpha, LWA_COLORKEY | LWA_ALPHA);

    HWND main = GetWindow(m_hWnd, GW_OWNER);
    if (main == nullptr) main = GetMainWindowHandle();
    RECT mainRect{};
    if (main != nullptr) GetWindowRect(main, &mainRect);
    SetWindowPos(m_hWnd, nullptr, mainRect.left + kOffsetX, mainRect.top + kOffsetY, kWidth, kHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

    FindControls();
    SetBlankScreenText(m_pTitle, "blankscreen_Title_Label");
    SetBlankScreenText(m_pInsertLabel, "blankscreen_Insert_Image_Label");
    SetBlankScreenText(m_pInsertButton, "blankscreen_Insert_Image_Button");
    SetBlankScreenText(m_pOkButton, "blankscreen_OK_Button");
    SetBlankScreenText(m_pCancelButton, "blankscreen_Cancel_Button");
    MarkColors();
    RefreshPictures();
}

void CBlankScreenSetting::FindControls()
{
    auto button = [this](const std::wstring& name) {
        return static_cast<DuiLib::CButtonUI*>(m_pm.FindControl(name.c_str()));
    };
    for (int n = 1; n <= kColorCount; ++n)
        m_pColors[n - 1] = button(L"Color" + std::to_wstring(n) + L"_Button");
    for (int n = 1; n <= kImageCount; ++n) {
        m_pImages[n - 1] = button(L"Image" + std::to_wstring(n) + L"_Button");
        m_pDeletes[n - 1] = button(L"Delete_Image" + std::to_wstring(n) + L"_Button");
    }
    m_pTitle = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"Title_Label"));
    m_pInsertLabel = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"Insert_Image_Label"));
    m_pInsertButton = button(L"Insert_Image_Button");
    m_pOkButton = button(L"OK_Button");
    m_pCancelButton = button(L"Cancel_Button");
}

LRESULT CBlankScreenSetting::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    return 0;
}

void CBlankScreenSetting::Notify(DuiLib::TNotifyUI& msg)
{
    if (msg.sType != L"click" || msg.pSender == nullptr) return;
    const std::wstring name = msg.pSender->GetName().c_str();
    if (name == L"OK_Button") {
        if (StoreChoice()) {
            PrepareBlankScreenPicture();
            Close(IDOK);
        }
        return;
    }
    if (name == L"Cancel_Button") {
        Close(IDCANCEL);
        return;
    }
    if (name == L"Insert_Image_Button") {
        ChoosePicture();
        return;
    }
    if (const int n = NumberedName(name, L"Image", L"_Button", kImageCount)) {
        DuiLib::CButtonUI* slot = m_pImages[n - 1];
        // An empty slot shows its placeholder and cannot be chosen.
        if (slot == nullptr || slot->GetNormalImage().c_str() == SlotImage(n)) return;
        m_selectType = 0;
        m_selectIndex = n;
        RefreshPictures();
        MarkColors();
        return;
    }
    if (const int n = NumberedName(name, L"Delete_Image", L"_Button", kImageCount)) {
        if (static_cast<int>(m_pictures.size()) >= n) m_pictures.erase(m_pictures.begin() + (n - 1));
        RefreshPictures();
        return;
    }
    if (const int n = NumberedName(name, L"Color", L"_Button", kColorCount)) {
        m_selectType = 1;
        m_selectIndex = n;
        MarkColors();
        RefreshPictures();
    }
}

void CBlankScreenSetting::MarkColors()
{
    for (int n = 1; n <= kColorCount; ++n) {
        DuiLib::CButtonUI* color = m_pColors[n - 1];
        if (color == nullptr) continue;
        const bool chosen = m_selectType == 1 && m_selectIndex == n;
        color->SetNormalImage((chosen ? ColorSelectImage(n) : ColorImage(n)).c_str());
    }
}

void CBlankScreenSetting::RefreshPictures()
{
    for (int n = 1; n <= kImageCount; ++n) {
        if (DuiLib::CButtonUI* slot = m_pImages[n - 1]) {
            slot->SetNormalImage(SlotImage(n).c_str());
            slot->SetHotImage(SlotHotImage(n).c_str());
            slot->SetBorderSize(0);
            slot->SetBorderRound(SIZE{0, 0});
        }
        if (m_pDeletes[n - 1]) m_pDeletes[n - 1]->SetVisible(false);
    }
    if (static_cast<int>(m_pictures.size()) > kImageCount) m_pictures.erase(m_pictures.begin());
    for (int i = 0; i < kImageCount && i < static_cast<int>(m_pictures.size()); ++i) {
        if (m_pictures[i].empty()) continue;
        if (DuiLib::CButtonUI* slot = m_pImages[i]) {
            slot->SetNormalImage(m_pictures[i].c_str());
            slot->SetHotImage(L"");
            if (m_selectType == 0 && m_selectIndex == i + 1) {
                slot->SetBorderSize(kSelectedBorder);
                slot->SetBorderColor(kSelectedBorderColor);
                slot->SetBorderRound(kSelectedCorners);
            }
        }
        if (m_pDeletes[i]) m_pDeletes[i]->SetVisible(true);
    }
}

void CBlankScreenSetting::ChoosePicture()
{
    std::wstring path;
    const std::wstring title =
        CLanguageConfig::GetString("funset", "fun_set_advanced_features_Select_File_Tip");
    if (!BrowseForFile(m_hWnd, title, &path)) return;
    if (!IsAcceptedPicture(path)) return;
    const std::wstring entry = PictureEntry(path);
    // A path config.ini cannot hold would show now and be gone at the next start.
    if (HasLineBreak(entry) || !FitsConfigText(entry.c_str())) {
        WriteLog(KMB_LOG_WARN, "CBlankScreenSetting::ChoosePicture() refused a path config.ini cannot hold");
        ShowRefusal();
        return;
    }
    for (const std::wstring& picture : m_pictures)
        if (picture == entry) return;
    m_pictures.push_back(entry);
    RefreshPictures();
}

bool CBlankScreenSetting::StoreChoice()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    bool stored = true;
    for (int n = 1; n <= kImageCount; ++n) {
        const std::wstring entry =
            n <= static_cast<int>(m_pictures.size()) ? m_pictures[n - 1] : std::wstring();
        stored = config->SetImageUrl(n, entry, m_variant) && stored;
    }
    if (!stored) {
        ShowRefusal();
        return false;
    }
    if (m_selectType == 0 || m_selectType == 1) {
        config->SetSelectType(m_selectType, true, m_variant);
        config->SetSelectIndex(m_selectIndex, true, m_variant);
    }
    return true;
}

void CBlankScreenSetting::ShowRefusal()
{
    ShowMessageBox(m_hWnd, CLanguageConfig::GetString("blankscreen", "blankscreen_Refused_Image"),
                   CLanguageConfig::GetString("blankscreen", "blankscreen_Title_Label"),
                   MB_OK | MB_ICONWARNING);
}

bool RunBlankScreenSetting(HWND parent, int variant)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->SetDialogOpen(true);
    auto* window = new CBlankScreenSetting(L"BlankScreenSetting.xml", variant);
    bool stored = false;
    if (window->Create(parent, L"CBlankScreenSetting", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, 0, 0, 0,
                       0)) {
        stored = window->ShowModal() == IDOK;
    }
    delete window;
    config->SetDialogOpen(false);
    return stored;
}
