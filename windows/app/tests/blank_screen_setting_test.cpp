// The blank-screen setting window, run modally over the real main window as the advanced page runs it:
// a scripted user clicks its controls from inside its own modal loop, the file browser and message box
// answer through their seams, and what OK stores is read from config.ini on disk.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/TempFolder.h"
#include "windows/app/functions/CBlankScreenUI.h"
#include "windows/app/pages/CBlankScreenSetting.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/LayeredAttributes.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/DesktopSeams.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr int kPresenter = 0;
constexpr int kMouse = 1;
constexpr DWORD kSlideHeader = 0x1F3A5F;
constexpr DWORD kSlidePage = 0xF4F6F9;
constexpr DWORD kSelectedFrame = 0x0098FE;
constexpr DWORD kAccentRing = 0x00ABFA;
constexpr DWORD kPanel = 0x262A30;

bool NearColour(DWORD a, DWORD b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 10)
            return false;
    return true;
}

// The open setting window as the scripted user sees it.
struct SettingDialog {
    HWND hwnd = nullptr;
    CBlankScreenSetting* window = nullptr;

    RECT PosOf(const wchar_t* name) const
    {
        DuiLib::CControlUI* control = window->GetPaintManager()->FindControl(name);
        return control ? control->GetPos() : RECT{};
    }
    bool IsVisible(const wchar_t* name) const
    {
        DuiLib::CControlUI* control = window->GetPaintManager()->FindControl(name);
        return control && control->IsVisible();
    }
    void Click(const wchar_t* name) const
    {
        const RECT rc = PosOf(name);
        const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
        PumpFor(20);
    }
};

using UserScript = std::function<void(SettingDialog&)>;

UserScript* g_settingScript = nullptr;
bool g_settingScriptRan = false;

// The setting window of this thread: a copy of the tests running beside may have one of its own.
HWND OwnSettingWindow()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) {
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (std::wstring(name) != L"CBlankScreenSetting") return TRUE;
            *reinterpret_cast<HWND*>(out) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Until the window shows, the timer comes again.
    HWND hwnd = OwnSettingWindow();
    if (hwnd == nullptr || !IsWindowVisible(hwnd)) return;
    KillTimer(nullptr, timer);
    if (g_settingScript == nullptr) return;
    SettingDialog dialog;
    dialog.hwnd = hwnd;
    dialog.window = dynamic_cast<CBlankScreenSetting*>(
        reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    if (dialog.window == nullptr) return;
    g_settingScriptRan = true;
    (*g_settingScript)(dialog);
    // A script that leaves the window open ends like the close box would.
    if (IsWindow(hwnd)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

class BlankScreenSettingWindow : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        SetFileBrowser([this](HWND, const std::wstring& title, std::wstring* path) {
            browserTitles.push_back(title);
            if (nextFiles.empty()) return false;
            *path = nextFiles.front();
            nextFiles.erase(nextFiles.begin());
            return true;
        });
        SetMessageBoxShower([this](HWND owner, const std::wstring& text, const std::wstring&, UINT) {
            messages.push_back(text);
            messageOwners.push_back(owner);
            return IDOK;
        });
        // Real pictures to show: the slide the pages already ship, under the names the cases need.
        const std::filesystem::path slide = resources.Folder().child(L"ImgRes\\bkimage\\Searchlight.png");
        for (const wchar_t* name : {L"one.png", L"two.jpg", L"three.bmp", L"four.png", L"Anne's slides.png"})
            std::filesystem::copy_file(slide, pictures.child(name));
    }

    void TearDown() override
    {
        SetFileBrowser(nullptr);
        SetMessageBoxShower(nullptr);
        PagesTest::TearDown();
    }

    // Runs the window as the advanced page does, with the user's script played inside its modal loop.
    bool Run(int variant, UserScript script)
    {
        g_settingScript = &script;
        g_settingScriptRan = false;
        SetTimer(nullptr, 0, 10, RunScript);
        const bool stored = RunBlankScreenSetting(window, variant);
        g_settingScript = nullptr;
        EXPECT_TRUE(g_settingScriptRan) << "the window never showed";
        return stored;
    }

    std::wstring Picture(const wchar_t* name) const { return pictures.wstring(name); }
    std::string Entry(const wchar_t* name) const { return WideToAnsi(L"file='" + Picture(name) + L"'"); }

    TempFolder pictures;
    std::vector<std::wstring> nextFiles;
    std::vector<std::wstring> browserTitles;
    std::vector<std::wstring> messages;
    std::vector<HWND> messageOwners;
};

TEST_F(BlankScreenSettingWindow, IsModalLayeredAndPlacedOverTheMainWindowOnTheCallingThread)
{
    RECT main{};
    GetWindowRect(window, &main);
    bool ownerDisabled = false;
    bool sameThread = false;
    bool dialogFlag = false;
    RECT placed{};
    LayeredAttributes layered;
    LONG_PTR exStyle = 0;
    Run(kPresenter, [&](SettingDialog& d) {
        ownerDisabled = !IsWindowEnabled(window);
        sameThread = GetWindowThreadProcessId(d.hwnd, nullptr) == GetCurrentThreadId();
        dialogFlag = CPresenterConfig::GetInstance()->IsDialogOpen();
        GetWindowRect(d.hwnd, &placed);
        // The skin's alpha made the window layered before it set its own attributes: a toggle would
        // have taken the style away again.
        exStyle = GetWindowLongPtrW(d.hwnd, GWL_EXSTYLE);
        layered = LayeredOf(d.hwnd);
        d.Click(L"Cancel_Button");
    });
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(sameThread);
    EXPECT_TRUE(dialogFlag);
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsDialogOpen());
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(main.left + 245, placed.left);
    EXPECT_EQ(main.top + 135, placed.top);
    EXPECT_EQ(600, placed.right - placed.left);
    EXPECT_EQ(600, placed.bottom - placed.top);
    EXPECT_NE(0, exStyle & WS_EX_LAYERED);
    EXPECT_EQ((LayeredAttributes{0x000000FF, 240, LWA_COLORKEY | LWA_ALPHA}), layered);
}

TEST_F(BlankScreenSettingWindow, OkStoresTheColourForItsVariantAndCancelStoresNothing)
{
    const std::string before = ReadBytes(ConfigPath());
    EXPECT_FALSE(Run(kMouse, [](SettingDialog& d) {
        d.Click(L"Color4_Button");
        d.Click(L"Cancel_Button");
    }));
    EXPECT_EQ(before, ReadBytes(ConfigPath()));

    EXPECT_TRUE(Run(kMouse, [](SettingDialog& d) {
        d.Click(L"Color4_Button");
        d.Click(L"OK_Button");
    }));
    EXPECT_EQ("1", FileValue("CustomKey", "SelectTypeForMouse"));
    EXPECT_EQ("4", FileValue("CustomKey", "SelectIndexForMouse"));
    EXPECT_EQ("<none>", FileValue("CustomKey", "SelectIndex"));
    EXPECT_EQ(4, CPresenterConfig::GetInstance()->GetSelectIndex(kMouse));

    // Opened again, the stored colour is the marked one.
    std::wstring marked;
    Run(kMouse, [&](SettingDialog& d) {
        auto* button =
            static_cast<DuiLib::CButtonUI*>(d.window->GetPaintManager()->FindControl(L"Color4_Button"));
        marked = button->GetNormalImage().c_str();
    });
    EXPECT_EQ(L"file='button\\FunctionSet\\Custom\\Color_Select4.png'", marked);
}

TEST_F(BlankScreenSettingWindow, PicturesKeepTheLastThreeWithoutDuplicatesOrOtherKinds)
{
    nextFiles = {Picture(L"one.png"),
                 Picture(L"two.jpg"),
                 Picture(L"one.png"),
                 pictures.wstring(L"shout.PNG"),
                 pictures.wstring(L"moving.gif"),
                 Picture(L"three.bmp"),
                 Picture(L"four.png")};
    std::vector<bool> deleteShown;
    EXPECT_TRUE(Run(kPresenter, [&](SettingDialog& d) {
        // An empty slot is no choice.
        d.Click(L"Image2_Button");
        for (int i = 0; i < 7; ++i) d.Click(L"Insert_Image_Button");
        for (const wchar_t* name :
             {L"Delete_Image1_Button", L"Delete_Image2_Button", L"Delete_Image3_Button"})
            deleteShown.push_back(d.IsVisible(name));
        d.Click(L"OK_Button");
    }));
    EXPECT_EQ(7u, browserTitles.size());
    EXPECT_EQ(L"Choose a picture (PNG, JPG or BMP)", browserTitles.front());
    EXPECT_TRUE(messages.empty()) << "a refused kind is refused without a message";
    EXPECT_EQ(std::vector<bool>({true, true, true}), deleteShown);
    // one, two and three were taken; four pushed one out.
    EXPECT_EQ(Entry(L"two.jpg"), FileValue("CustomKey", "Image1Url"));
    EXPECT_EQ(Entry(L"three.bmp"), FileValue("CustomKey", "Image2Url"));
    EXPECT_EQ(Entry(L"four.png"), FileValue("CustomKey", "Image3Url"));
    // The defaults stand: the empty slot was not chosen.
    EXPECT_EQ(1, CPresenterConfig::GetInstance()->GetSelectType(kPresenter));
}

class StoredPictures : public BlankScreenSettingWindow {
protected:
    std::string ConfigSections() const override
    {
        return "[CustomKey]\nSelectType=0\nSelectIndex=3\nImage1Url=" + Entry(L"one.png") +
               "\nImage2Url=" + Entry(L"two.jpg") + "\nImage3Url=" + Entry(L"three.bmp") + "\n";
    }
};

TEST_F(StoredPictures, DeletingLeavesTheIndexAndOkWithTwoPicturesEmptiesTheThird)
{
    bool thirdDeleteShown = true;
    EXPECT_TRUE(Run(kPresenter, [&](SettingDialog& d) {
        d.Click(L"Delete_Image1_Button");
        thirdDeleteShown = d.IsVisible(L"Delete_Image3_Button");
        d.Click(L"OK_Button");
    }));
    EXPECT_FALSE(thirdDeleteShown);
    EXPECT_EQ(Entry(L"two.jpg"), FileValue("CustomKey", "Image1Url"));
    EXPECT_EQ(Entry(L"three.bmp"), FileValue("CustomKey", "Image2Url"));
    EXPECT_EQ("", FileValue("CustomKey", "Image3Url"));
    EXPECT_EQ("0", FileValue("CustomKey", "SelectType"));
    EXPECT_EQ("3", FileValue("CustomKey", "SelectIndex"));

    // A picture slot chosen, then a colour: the colour wins, the picture list stays.
    EXPECT_TRUE(Run(kPresenter, [&](SettingDialog& d) {
        d.Click(L"Image2_Button");
        d.Click(L"Color7_Button");
        d.Click(L"OK_Button");
    }));
    EXPECT_EQ("1", FileValue("CustomKey", "SelectType"));
    EXPECT_EQ("7", FileValue("CustomKey", "SelectIndex"));
    EXPECT_EQ(Entry(L"three.bmp"), FileValue("CustomKey", "Image2Url"));
}

TEST_F(BlankScreenSettingWindow, APathConfigIniCannotHoldIsRefusedAndShown)
{
    struct Case {
        const char* what;
        std::wstring path;
    };
    const Case cases[] = {
        {"a character outside the code page", pictures.wstring(L"\u4E2D\u6587.png")},
        {"a line break", pictures.wstring(L"two\r\nlines.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        nextFiles = {c.path};
        bool slotEmpty = false;
        EXPECT_TRUE(Run(kMouse, [&](SettingDialog& d) {
            d.Click(L"Insert_Image_Button");
            slotEmpty = !d.IsVisible(L"Delete_Image1_Button");
            d.Click(L"OK_Button");
        }));
        EXPECT_TRUE(slotEmpty) << "the refused picture must not be kept";
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(
            L"This picture's path cannot be saved. Please rename it or move it to a folder with a simpler "
            L"name.",
            messages[0]);
        EXPECT_NE(nullptr, messageOwners[0]);
        EXPECT_EQ("", FileValue("CustomKey", "Image1UrlForMouse"));
    }
}

TEST_F(BlankScreenSettingWindow, AnApostropheInTheNameIsStoredAndTheChosenPictureShows)
{
    nextFiles = {Picture(L"one.png"), Picture(L"Anne's slides.png")};
    EXPECT_TRUE(Run(kPresenter, [&](SettingDialog& d) {
        d.Click(L"Insert_Image_Button");
        d.Click(L"Insert_Image_Button");
        d.Click(L"Image2_Button");
        d.Click(L"Color3_Button");
        d.Click(L"Image2_Button");
        d.Click(L"OK_Button");
    }));
    const std::string anne = WideToAnsi(L"file=\"" + Picture(L"Anne's slides.png") + L"\"");
    EXPECT_EQ(anne, FileValue("CustomKey", "Image2Url"));
    EXPECT_EQ("0", FileValue("CustomKey", "SelectType"));
    EXPECT_EQ("2", FileValue("CustomKey", "SelectIndex"));

    // Opened again: both pictures drawn in their slots, the chosen one framed; the screenshot is kept.
    ScreenCapture shot;
    RECT where{};
    RECT first{};
    RECT second{};
    // The slots keep their pictures scaled to their size: painting them again decodes and resamples
    // nothing.
    unsigned decodes = 0;
    unsigned stretches = 0;
    Run(kPresenter, [&](SettingDialog& d) {
        RedrawWindow(d.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpFor(150);
        decodes = DuiLib::CRenderEngine::GetDecodeCount();
        stretches = DuiLib::CRenderEngine::GetStretchDrawCount();
        for (int repaint = 0; repaint < 3; ++repaint)
            RedrawWindow(d.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        decodes = DuiLib::CRenderEngine::GetDecodeCount() - decodes;
        stretches = DuiLib::CRenderEngine::GetStretchDrawCount() - stretches;
        GetWindowRect(d.hwnd, &where);
        first = d.PosOf(L"Image1_Button");
        second = d.PosOf(L"Image2_Button");
        shot.FromRect(where);
        SavePageScreenshot(shot, L"blank_screen_setting");
    });
    EXPECT_EQ(0u, decodes);
    EXPECT_EQ(0u, stretches);
    ASSERT_GT(shot.Width(), 0);
    const int middle1 = (first.left + first.right) / 2;
    const int middle2 = (second.left + second.right) / 2;
    EXPECT_TRUE(NearColour(kSlideHeader, shot.At(middle1, first.top + 8)))
        << std::hex << shot.At(middle1, first.top + 8);
    EXPECT_TRUE(NearColour(kSlideHeader, shot.At(middle2, second.top + 8)))
        << std::hex << shot.At(middle2, second.top + 8);
    EXPECT_TRUE(NearColour(kSelectedFrame, shot.At(middle2, second.bottom - 2)))
        << std::hex << shot.At(middle2, second.bottom - 2);
    EXPECT_FALSE(NearColour(kSelectedFrame, shot.At(middle1, first.bottom - 2)));
}

// A picture wherever the user keeps it, chosen in the setting window or written into config.ini by hand
// or by an older version (a bare path, or file='...' round a path with an apostrophe): picked in its
// slot and confirmed, it covers the display when the blank screen comes down.
TEST_F(BlankScreenSettingWindow, ThePictureCoversTheDisplayWhateverItsPathHolds)
{
    enum class Stored { Chosen, BarePath, OlderQuotes };
    struct Case {
        const char* what;
        const wchar_t* folder;
        Stored stored;
    };
    const Case cases[] = {
        {"chosen, in a folder with an equals sign", L"a=b", Stored::Chosen},
        {"chosen, in a folder with an apostrophe and blanks", L"Anne's talks 2024", Stored::Chosen},
        {"a bare path, in a folder with an equals sign", L"a=b", Stored::BarePath},
        {"a bare path, in a folder with an apostrophe and blanks", L"Anne's talks 2024", Stored::BarePath},
        {"older quotes, round a folder with an apostrophe", L"Anne's talks 2024", Stored::OlderQuotes},
        {"older quotes, round a folder with an equals sign", L"a=b", Stored::OlderQuotes},
    };
    const std::filesystem::path slide = resources.Folder().child(L"ImgRes\\bkimage\\Searchlight.png");
    for (const wchar_t* folder : {L"a=b", L"Anne's talks 2024"}) {
        std::filesystem::create_directory(pictures.child(folder));
        std::filesystem::copy_file(slide, pictures.child(folder) / L"slide.png");
    }
    // A small display in the screen's corner: the picture is stretched over it at every step of the slide.
    const int width = 480;
    const int height = 270;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = (pictures.child(c.folder) / L"slide.png").wstring();
        for (int n = 1; n <= 3; ++n) {
            ASSERT_EQ(0, WriteImageUrl(n, L""));
        }
        // A hand edit, or what an older version wrote.
        if (c.stored == Stored::BarePath) {
            ASSERT_EQ(0, WriteImageUrl(1, path.c_str()));
        } else if (c.stored == Stored::OlderQuotes) {
            ASSERT_EQ(0, WriteImageUrl(1, (L"file='" + path + L"'").c_str()));
        }
        nextFiles.clear();
        if (c.stored == Stored::Chosen) nextFiles = {path};
        EXPECT_TRUE(Run(kPresenter, [&](SettingDialog& d) {
            if (c.stored == Stored::Chosen) d.Click(L"Insert_Image_Button");
            d.Click(L"Image1_Button");
            d.Click(L"OK_Button");
        }));
        ASSERT_EQ(0, config->GetSelectType(kPresenter));
        ASSERT_EQ(1, config->GetSelectIndex(kPresenter));

        SetDisplayMonitors({{0, 0, width, height}});
        HANDLE thread = CreateThread(nullptr, 0, CreateBlankScreenThread, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, thread);
        ASSERT_TRUE(PumpUntil([] { return CBlankScreenUI::HasShared(); }));
        config->SetCustomActionDone(false);
        ShowBlankScreen();
        // Stretched over the display: the slide's title bar along the top, its pale page at the bottom.
        ScreenCapture shot;
        const bool shown = PumpUntil(
            [&] {
                return shot.FromRect({0, 0, width, height}) &&
                       NearColour(kSlideHeader, shot.At(width / 2, height / 40)) &&
                       NearColour(kSlidePage, shot.At(width / 20, height * 19 / 20));
            },
            5000);
        EXPECT_TRUE(shown) << std::hex << shot.At(width / 2, height / 40) << " "
                           << shot.At(width / 20, height * 19 / 20);
        HideBlankScreen();
        DeleteBlankScreen();
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
        CloseHandle(thread);
        config->SetCustomActionDone(false);
        ResetDisplayMonitors();
    }
}

TEST_F(BlankScreenSettingWindow, TheChosenColourIsMarkedOnScreen)
{
    ScreenCapture shot;
    RECT chosen{};
    RECT other{};
    Run(kMouse, [&](SettingDialog& d) {
        d.Click(L"Color6_Button");
        RedrawWindow(d.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpFor(150);
        RECT where{};
        GetWindowRect(d.hwnd, &where);
        chosen = d.PosOf(L"Color6_Button");
        other = d.PosOf(L"Color5_Button");
        shot.FromRect(where);
    });
    ASSERT_GT(shot.Width(), 0);
    // The accent frame runs along the chosen swatch's top edge; the others have the panel there.
    const int x = (chosen.left + chosen.right) / 2;
    EXPECT_TRUE(NearColour(kAccentRing, shot.At(x, chosen.top + 1)))
        << std::hex << shot.At(x, chosen.top + 1);
    const int y = other.top + 1;
    EXPECT_TRUE(NearColour(kPanel, shot.At((other.left + other.right) / 2, y)))
        << std::hex << shot.At((other.left + other.right) / 2, y);
}

}  // namespace
