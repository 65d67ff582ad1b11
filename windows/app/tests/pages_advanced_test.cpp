// The advanced features sub-page in the real main window: the action rows of both variants, the web
// address and the key capture, driven with mouse messages, typed characters and real keys; what each
// writes to config.ini. The host never shows this sub-page's tab: the tests uncover it, the only way in.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "windows/app/functions/KeyboardHook.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/ModalClicker.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/ui/tests/KeyInput.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

bool Marked(DuiLib::CControlUI* radio)
{
    const std::wstring image = static_cast<DuiLib::CButtonUI*>(radio)->GetNormalImage().c_str();
    return image.find(L"\\Select.png") != std::wstring::npos;
}

std::wstring TextOf(DuiLib::CControlUI* control) { return control->GetText().c_str(); }

class AdvancedPage : public PagesTest {
protected:
    void Open()
    {
        Click(L"Bnt_SetFunction");
        Control(L"FunSet_Advanced_Features_Bnt")->SetVisible(true);
        Click(L"FunSet_Advanced_Features_Bnt");
    }
    DuiLib::CControlUI* Radio(int row) { return Control(Row(row, L"_Radio").c_str()); }
    static std::wstring Row(int row, const wchar_t* suffix)
    {
        return L"FunSet_Advanced_Features_Fun" + std::to_wstring(row) + suffix;
    }
    // The only marked row, or 0.
    int MarkedRow()
    {
        int found = 0;
        for (int row = 1; row <= 11; ++row) {
            if (!Marked(Radio(row))) continue;
            EXPECT_EQ(0, found) << "rows " << found << " and " << row << " marked";
            found = row;
        }
        return found;
    }
    HWND NativeEdit(const wchar_t* name)
    {
        auto* edit = static_cast<DuiLib::CEditUI*>(Control(name)->GetInterface(L"Edit"));
        return edit ? edit->GetNativeWindow() : nullptr;
    }
    // Typed into the field that has the focus, a character at a time.
    void Type(const wchar_t* name, const std::wstring& text)
    {
        HWND edit = NativeEdit(name);
        ASSERT_NE(nullptr, edit) << "the field has no focus";
        for (wchar_t ch : text) SendMessageW(edit, WM_CHAR, ch, 1);
        Settle();
    }
    // Clicking a label takes the focus from any field.
    void LeaveFields() { Click(L"FunSet_Advanced_Features_Title_bk"); }
};

TEST_F(AdvancedPage, ARowStoresTheActionItCarriesForTheShownVariant)
{
    Open();
    struct Case {
        const wchar_t* segment;
        int row;
        const char* key;
        const char* stored;
    };
    // The third row is video on the presenter and the slide show (11) on the mouse.
    const Case cases[] = {{L"FunSet_Advanced_Segment_Presenter", 3, "key", "2"},
                          {L"FunSet_Advanced_Segment_Mouse", 3, "keyForMouse", "11"},
                          {L"FunSet_Advanced_Segment_Mouse", 5, "keyForMouse", "13"},
                          {L"FunSet_Advanced_Segment_Presenter", 11, "key", "10"},
                          {L"FunSet_Advanced_Segment_Mouse", 1, "keyForMouse", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Click(c.segment);
        Click(Radio(c.row)->GetName().c_str());
        EXPECT_EQ(c.stored, FileValue("CustomKey", c.key));
        EXPECT_EQ(c.row, MarkedRow());
    }
}

class StoredActions : public AdvancedPage {
protected:
    std::string ConfigSections() const override
    {
        return "[CustomKey]\nkey=4\nkeyForMouse=12\nweburl=https://presenter.example\n"
               "weburlForMouse=https://mouse.example\n";
    }
};

// The blank-screen row's button runs the blank-screen setting window modally over the main window; closed
// unconfirmed, it stores nothing and the main window may hide again.
TEST_F(AdvancedPage, TheBlankScreenButtonOpensTheSettingWindow)
{
    Open();
    const std::string before = ReadBytes(ConfigPath());
    {
        ModalClicker closer(L"CBlankScreenSetting", ModalClicker::kSystemClose);
        Click(L"FunSet_Advanced_Features_Fun2_Setting");
        EXPECT_TRUE(closer.found) << "no setting window";
    }
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsDialogOpen());
    EXPECT_EQ(before, ReadBytes(ConfigPath()));
}

TEST_F(StoredActions, SwitchingSegmentsStoresNothingAndShowsTheOtherVariant)
{
    Open();
    EXPECT_EQ(5, MarkedRow()) << "scrolling, action 4";
    const std::string before = ReadBytes(ConfigPath());

    Click(L"FunSet_Advanced_Segment_Mouse");
    EXPECT_EQ(before, ReadBytes(ConfigPath()));
    EXPECT_EQ(4, MarkedRow()) << "mute, action 12";
    EXPECT_EQ(CLanguageConfig::GetString("funset", "fun_set_advanced_features_sound_off"), TextOf(Control(Row(4, L"").c_str())));
    EXPECT_EQ(L"https://mouse.example", TextOf(Control(L"FunSet_Advanced_Features_Web_Page")));
    EXPECT_FALSE(Control(L"FunSet_Advanced_Features_Title2")->IsVisible());
    EXPECT_EQ(1, CPresenterConfig::GetInstance()->GetCustomKeyVariant());

    Click(L"FunSet_Advanced_Segment_Presenter");
    EXPECT_EQ(before, ReadBytes(ConfigPath()));
    EXPECT_EQ(5, MarkedRow());
    EXPECT_EQ(CLanguageConfig::GetString("funset", "fun_set_advanced_features_fun4"), TextOf(Control(Row(4, L"").c_str())));
    EXPECT_EQ(L"https://presenter.example", TextOf(Control(L"FunSet_Advanced_Features_Web_Page")));
    EXPECT_TRUE(Control(L"FunSet_Advanced_Features_Title2")->IsVisible());
}

class StoredCombinations : public AdvancedPage {
protected:
    // The mouse's key is one the name table does not know (255).
    std::string ConfigSections() const override
    {
        return "[CustomKey]\nkeybordValue1=-1\nkeybordValue2=116\nkeybordValue1ForMouse=162\n"
               "keybordValue2ForMouse=255\n";
    }
};

TEST_F(StoredCombinations, TheCaptureFieldNamesTheStoredKeys)
{
    Open();
    EXPECT_EQ(L"F5", TextOf(Control(L"FunSet_Advanced_Features_Custom_Button"))) << "no modifier, no \" + \"";
    Click(L"FunSet_Advanced_Segment_Mouse");
    // An unknown key names nothing: not the modifier's name a second time.
    EXPECT_EQ(L"Control + ", TextOf(Control(L"FunSet_Advanced_Features_Custom_Button")));
}

TEST_F(StoredActions, TheWebFieldSelectsItsRowOnFocusAndStoresTheAddressOnLeave)
{
    Open();
    Click(L"FunSet_Advanced_Features_Web_Page");
    EXPECT_EQ("8", FileValue("CustomKey", "key"));
    EXPECT_EQ(9, MarkedRow());
    SetWindowTextW(NativeEdit(L"FunSet_Advanced_Features_Web_Page"), L"");
    Type(L"FunSet_Advanced_Features_Web_Page", L"https://example.org/Anne's slides");
    EXPECT_EQ("https://presenter.example", FileValue("CustomKey", "weburl")) << "typing stores nothing yet";
    {
        // While typing the field keeps the page's dark ground under its light text, as when left.
        HWND edit = NativeEdit(L"FunSet_Advanced_Features_Web_Page");
        ASSERT_NE(nullptr, edit);
        RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Settle();
        RECT rc{};
        GetWindowRect(edit, &rc);
        ScreenCapture shot;
        ASSERT_TRUE(shot.FromRect(rc));
        int ground = 0;
        int light = 0;
        for (int x = 0; x < shot.Width(); ++x) {
            for (int y = 0; y < shot.Height(); ++y) {
                ground += ColourNear(0x1E1F24, shot.At(x, y)) ? 1 : 0;
                light += (shot.At(x, y) & 0xFF) > 0x90 ? 1 : 0;
            }
        }
        const int all = shot.Width() * shot.Height();
        EXPECT_GT(ground, all / 2) << "the ground is not the page's";
        EXPECT_GT(light, 20) << "no light text";
        EXPECT_LT(light, all / 4) << "a light ground";
    }
    LeaveFields();
    EXPECT_EQ("https://example.org/Anne's slides", FileValue("CustomKey", "weburl"));
    EXPECT_EQ(L"https://example.org/Anne's slides", CPresenterConfig::GetInstance()->GetWebUrl(0));
    EXPECT_EQ(L"https://example.org/Anne's slides",
              std::wstring(Control(L"FunSet_Advanced_Features_Web_Page")->GetToolTip().c_str()));
    EXPECT_EQ("https://mouse.example", FileValue("CustomKey", "weburlForMouse"));
}

// What config.ini cannot hold as typed is not kept: the field goes back to the saved address and says so.
TEST_F(StoredActions, AnAddressTheFileRefusesIsNotKept)
{
    Open();
    const std::wstring refused = CLanguageConfig::GetString("funset", "fun_set_advanced_features_fun9_Refused");
    ASSERT_FALSE(refused.empty());
    // A line break would write a key of its own; no ANSI code page holds an emoji.
    for (const wchar_t* text : {L"https://a.example\r\nkey=3", L"https://a.example/\xD83D\xDE00"}) {
        Click(L"FunSet_Advanced_Features_Web_Page");
        const std::string before = ReadBytes(ConfigPath());
        // As a paste puts it there: whole.
        SendMessageW(NativeEdit(L"FunSet_Advanced_Features_Web_Page"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        Settle();
        LeaveFields();
        EXPECT_EQ(before, ReadBytes(ConfigPath()));
        EXPECT_EQ(L"https://presenter.example", CPresenterConfig::GetInstance()->GetWebUrl(0));
        EXPECT_EQ(L"https://presenter.example", TextOf(Control(L"FunSet_Advanced_Features_Web_Page")));
        EXPECT_EQ(refused, std::wstring(Control(L"FunSet_Advanced_Features_Web_Page")->GetToolTip().c_str()));
    }
}

// Real keys through Hook.dll, as the program hooks them.
class AdvancedKeyCapture : public AdvancedPage {
protected:
    void SetUp() override
    {
        AdvancedPage::SetUp();
        SetForegroundWindow(window);
        PumpUntil([&] { return GetForegroundWindow() == window; }, 5000);
        SetHookDll();
    }
    void TearDown() override
    {
        SendKeyStrokes({{VK_F5, true}, {VK_F6, true}});
        PumpFor(50);
        CloseCutomFunion();
        AdvancedPage::TearDown();
        CPresenterConfig::GetInstance()->SetKeyCapturing(false);
    }
    void Press(WORD vk)
    {
        ASSERT_TRUE(SendKeyStrokes({{vk, false}, {vk, true}}));
        PumpFor(150);
    }
};

TEST_F(AdvancedKeyCapture, CaptureEndsWhenThePageGoesEvenWithTheFieldFocused)
{
    Open();
    Click(L"FunSet_Advanced_Features_Custom_Button");
    EXPECT_EQ("9", FileValue("CustomKey", "key"));
    ASSERT_TRUE(CPresenterConfig::GetInstance()->IsKeyCapturing());
    Press(VK_F5);
    ASSERT_TRUE(PumpUntil([&] { return FileValue("CustomKey", "keybordValue2") == "116"; }, 5000));
    EXPECT_EQ(L"F5", TextOf(Control(L"FunSet_Advanced_Features_Custom_Button")));

    // The tabs change without a click on the window: the field keeps its focus and gets no killfocus.
    PostMessageW(window, WM_ON_SHOW_FIRST_PAGE, 0, 0);
    Settle();
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsKeyCapturing());
    Press(VK_F6);
    EXPECT_EQ("116", FileValue("CustomKey", "keybordValue2")) << "a key after the page went was captured";

    // The same when the pages go with the window.
    LeaveFields();
    Click(L"FunSet_Advanced_Features_Custom_Button");
    ASSERT_TRUE(CPresenterConfig::GetInstance()->IsKeyCapturing());
    CloseWindow();
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsKeyCapturing());
}

// The page's going ends capture and lets go of its field whatever the focus did: here capture is left on
// without the field's focus (a killfocus that never came), and turned on again once the page went.
TEST_F(AdvancedKeyCapture, APageThatGoesEndsCaptureAndKeysNeverReachItsField)
{
    Open();
    Click(L"FunSet_Advanced_Features_Custom_Button");
    LeaveFields();
    ASSERT_FALSE(CPresenterConfig::GetInstance()->IsKeyCapturing());
    ASSERT_EQ("9", FileValue("CustomKey", "key"));
    CPresenterConfig::GetInstance()->SetKeyCapturing(true);
    Click(L"Bnt_SelectFunction");
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsKeyCapturing()) << "capture outlived its page";

    CPresenterConfig::GetInstance()->SetKeyCapturing(true);
    const std::wstring shown = TextOf(Control(L"FunSet_Advanced_Features_Custom_Button"));
    Press(VK_F7);
    ASSERT_TRUE(PumpUntil([&] { return FileValue("CustomKey", "keybordValue2") == "118"; }, 5000))
        << "the hook took no key";
    EXPECT_EQ(shown, TextOf(Control(L"FunSet_Advanced_Features_Custom_Button")))
        << "a key reached the field of a page that went";
}

}  // namespace
