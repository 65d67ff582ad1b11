// Every label's and button's text on every page, in each of the 17 languages, measured with the
// window's own font on the window's DC as the kit draws it: it must fit its box, or it is cut off or
// runs into the control beside it. Each language leaves a report (page_text_fit\<n>_<file>.txt) and a
// picture of each page (page_screenshots\text_<n>_<page>.png) beside the test program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "windows/app/pages/CMainPages.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr int kLanguages = 17;

struct Measured {
    std::wstring name;
    std::wstring text;
    RECT box{};
    SIZE needed{};
    bool fits = true;
};

bool ShownOnScreen(DuiLib::CControlUI* control)
{
    for (DuiLib::CControlUI* c = control; c != nullptr; c = c->GetParent()) {
        if (!c->IsVisible()) return false;
    }
    return true;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size) - 1);
    return out;
}

class PageTextFit : public PagesTest {
protected:
    // The labels and buttons that show text now, each measured in its text box.
    std::vector<Measured> MeasureShownTexts()
    {
        std::vector<Measured> found;
        HDC dc = GetDC(window);
        Walk(Manager()->GetRoot(), dc, found);
        ReleaseDC(window, dc);
        return found;
    }

    void Walk(DuiLib::CControlUI* control, HDC dc, std::vector<Measured>& found)
    {
        if (control == nullptr || !control->IsVisible()) return;
        if (auto* container = static_cast<DuiLib::CContainerUI*>(control->GetInterface(L"Container"))) {
            for (int i = 0; i < container->GetCount(); ++i) Walk(container->GetItemAt(i), dc, found);
            return;
        }
        // Typed text, not a caption of ours.
        if (control->GetInterface(L"Edit") != nullptr) return;
        auto* label = static_cast<DuiLib::CLabelUI*>(control->GetInterface(L"Label"));
        if (label == nullptr || !ShownOnScreen(label)) return;
        const std::wstring text = label->GetText().c_str();
        if (text.empty()) return;
        Measured m;
        m.name = label->GetName().c_str();
        m.text = text;
        // The rectangle the kit draws the text in: the control's, less its text padding.
        const RECT pos = label->GetPos();
        const RECT pad = label->GetTextPadding();
        m.box = {pos.left + pad.left, pos.top + pad.top, pos.right - pad.right, pos.bottom - pad.bottom};
        const int boxWidth = m.box.right - m.box.left;
        const int boxHeight = m.box.bottom - m.box.top;
        HGDIOBJ old = SelectObject(dc, Manager()->GetFont(label->GetFont()));
        UINT style = label->GetTextStyle() | DT_NOPREFIX | DT_CALCRECT;
        style &= ~(DT_VCENTER | DT_BOTTOM | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
        RECT need = {0, 0, boxWidth, 0};
        DrawTextW(dc, text.c_str(), -1, &need, style);
        SelectObject(dc, old);
        m.needed = {need.right - need.left, need.bottom - need.top};
        m.fits = m.needed.cx <= boxWidth && m.needed.cy <= boxHeight;
        found.push_back(m);
    }

    // Checks and records what the page shows now, and keeps its picture.
    void CheckPage(int language, const wchar_t* page, std::string& report)
    {
        Paint();
        ScreenCapture shot;
        if (shot.FromWindow(window)) {
            SavePageScreenshot(shot, L"text_" + std::to_wstring(language) + L"_" + page);
        }
        report += "[" + Utf8(page) + "]\n";
        for (const Measured& m : MeasureShownTexts()) {
            char line[160];
            std::snprintf(line, sizeof(line), "%s %-40s needs %4ldx%-3ld box %4ldx%-3ld  ",
                          m.fits ? "  " : "!!", Utf8(m.name).c_str(), m.needed.cx, m.needed.cy,
                          m.box.right - m.box.left, m.box.bottom - m.box.top);
            report += line + Utf8(m.text) + "\n";
            EXPECT_TRUE(m.fits) << "language " << language << ", " << Utf8(page) << ": " << Utf8(m.name)
                                << " \"" << Utf8(m.text) << "\" needs " << m.needed.cx << " x " << m.needed.cy
                                << ", its box is " << m.box.right - m.box.left << " x "
                                << m.box.bottom - m.box.top;
        }
    }

    DuiLib::CPaintManagerUI* Manager();
};

DuiLib::CPaintManagerUI* PageTextFit::Manager() { return Control(L"Bnt_SetFunction")->GetManager(); }

void WriteReport(int language, const std::string& report)
{
    const std::wstring folder = GetModuleDir() + L"\\page_text_fit";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::string file = LanguageFilePath(language);
    file = file.substr(file.find_last_of('\\') + 1);
    const std::wstring path =
        folder + L"\\" + std::to_wstring(language) + L"_" + std::wstring(file.begin(), file.end()) + L".txt";
    WriteBytes(WideToAnsi(path), report);
}

TEST_F(PageTextFit, EveryTextFitsItsBoxInEveryLanguage)
{
    struct SubPage {
        const wchar_t* tab;
        const wchar_t* page;
    };
    const SubPage subPages[] = {
        {L"FunSet_Searchlight_Bnt", L"spotlight"}, {L"FunSet_DigitalLaser_Bnt", L"laser"},
        {L"FunSet_Zoom_Bnt", L"magnifier"},        {L"FunSet_Postil_Bnt", L"annotation"},
        {L"FunSet_Set_Bnt", L"device_setting"},    {L"FunSet_Advanced_Features_Bnt", L"advanced_features"}};
    for (int language = 1; language <= kLanguages; ++language) {
        SCOPED_TRACE(LanguageFilePath(language));
        OpenWindow(language);
        std::string report;
        SelectPage(CMainPages::kFunctionSelect);
        CheckPage(language, L"functions", report);
        SelectPage(CMainPages::kFunctionSet);
        // The host never shows this tab; uncovered here to reach the page.
        Control(L"FunSet_Advanced_Features_Bnt")->SetVisible(true);
        for (const SubPage& sub : subPages) {
            Click(sub.tab);
            CheckPage(language, sub.page, report);
        }
        SelectPage(CMainPages::kTimer);
        CheckPage(language, L"timer", report);
        SelectPage(CMainPages::kAbout);
        CheckPage(language, L"about", report);
        SelectPage(CMainPages::kHelp);
        CheckPage(language, L"help", report);
        WriteReport(language, report);
    }
}

}  // namespace
