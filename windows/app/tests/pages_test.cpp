// The settings pages in the real main window: binders and their parser, the tabs, the function list.
// Every change goes in as mouse messages at the place of a named control and is checked in config.ini
// on disk and in what the settings model hands the running functions.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "windows/app/pages/CDuilibBinder.h"
#include "windows/app/pages/CDuilibCombo.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/CDuilibSlider.h"
#include "windows/app/pages/CFunctionSetPageUI.h"
#include "windows/app/pages/CMainPages.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/util/MainWindowMessages.h"

namespace {

// Language numbers as OpenWindow takes them; the pages are tried with 1 to 17, so German is the
// last one.
constexpr int kEnglish = 2;
constexpr int kGerman = 17;

// The parser answers 0 for an attribute it can't reach or read, so a 0 in the table means "not
// found" and can't be told from a stored zero. The scan goes pair by pair from the left: one
// malformed pair hides everything behind it, as the height behind the unquoted width shows.
TEST(AttributeParser, ReadsPairsSeparatedByOneBlankOnly)
{
    struct Case {
        const wchar_t* list;
        const wchar_t* name;
        int value;
    };
    const Case cases[] = {
        {L"pos=\"10,20,30,40\" width=\"100\" height=\"8\"", L"width", 100},
        {L"pos=\"10,20,30,40\" width=\"100\" height=\"8\"", L"height", 8},
        {L"pos=\"10,20,30,40\"  width=\"100\"", L"width", 0},  // two blanks end the scan
        {L"pos=\"10,20,30,40\"\nwidth=\"100\"", L"width", 0},  // a line break too
        {L"width=100 height=\"8\"", L"height", 0},             // a value without quotes
        {L"width=\"12px\"", L"width", 12},                     // the number at the start
        {L"Width=\"12\"", L"width", 0},                        // names are case-sensitive
        {L"width=\"12", L"width", 0},                          // no closing quote
        {L"", L"width", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseAttributeInt(c.list, c.name), c.value) << c.list;

    // The last two numbers of a pos are a width and a height, not a corner: 10 + 30 gives right 40
    // and 20 + 40 gives bottom 60.
    const RECT pos = ParseAttributePos(L"pos=\"10,20,30,40\" width=\"100\"", L"pos");
    EXPECT_EQ(10, pos.left);
    EXPECT_EQ(20, pos.top);
    EXPECT_EQ(40, pos.right);
    EXPECT_EQ(60, pos.bottom);
    // Fractions are cut, not rounded: 1.9 becomes 1 and 2.5 becomes 2.
    const RECT fractions = ParseAttributePos(L"pos=\"1.9,2.5,3,4\"", L"pos");
    EXPECT_EQ(1, fractions.left);
    EXPECT_EQ(2, fractions.top);
    // Without a pos attribute the rectangle is all zeros, not left unset.
    const RECT none = ParseAttributePos(L"width=\"100\"", L"pos");
    EXPECT_EQ(0, none.left + none.top + none.right + none.bottom);
}

class MainWindowPages : public PagesTest {};

TEST_F(MainWindowPages, EveryNameAndListThePagesAskForIsThereInEveryLanguage)
{
    // Each sub-page is opened in turn, so that the names its controls and lists are bound by are
    // asked for too.
    const wchar_t* subTabs[] = {L"FunSet_Searchlight_Bnt", L"FunSet_DigitalLaser_Bnt", L"FunSet_Zoom_Bnt",
                                L"FunSet_Postil_Bnt"};
    for (int language = 1; language <= 17; ++language) {
        SCOPED_TRACE(language);
        OpenWindow(language);
        Click(L"Bnt_SelectFunction");
        Click(L"Bnt_SetFunction");
        for (const wchar_t* tab : subTabs) Click(tab);
        SelectPage(CMainPages::kTimer);
        // Each miss is a non-fatal failure, so one run names them all, under the language in the
        // trace. The wide text is narrowed character by character, which is enough for plain ASCII
        // control names.
        for (const std::wstring& miss : TakeBindingMisses())
            ADD_FAILURE() << std::string(miss.begin(), miss.end());
    }
}

// Binds a slider of the test's own to the spotlight width controls of the open window, so the
// places read back are those of the real track and fill.
TEST_F(MainWindowPages, SliderBinderPlacesTrackAndFillAndKeepsTheValueInRange)
{
    CDuilibSlider slider;
    slider.Init(L"FunSet_W_ProgressBar1", "funset_searchlight_style",
                "funset_searchlight_style_FunSet_W_ProgressBar1", true);
    slider.InitFill(L"FunSet_W_ProgressBar2", "funset_searchlight_style",
                    "funset_searchlight_style_FunSet_W_ProgressBar2", true);
    slider.InitSlider(L"FunSet_W_Slider", "funset_searchlight_style",
                      "funset_searchlight_style_FunSet_W_Slider", true);
    // The English list: pos 460,388 width 300 height 4.
    const RECT track = PosOf(L"FunSet_W_ProgressBar1");
    // The list's width and height turn into edges: 460 + 300 = 760 and 388 + 4 = 392.
    EXPECT_EQ(460, track.left);
    EXPECT_EQ(388, track.top);
    EXPECT_EQ(760, track.right);
    EXPECT_EQ(392, track.bottom);

    slider.SetMinValue(20);
    slider.SetMaxValue(120);
    struct Case {
        int value;
        int fillWidth;
        int stored;
    };
    // The fill takes the value's share of the range from the track's 300 pixels: (70 - 20) * 300 /
    // 100 = 150, and one step above the minimum gives 3. Values outside 20 to 120 are pulled to
    // the nearer bound first, so -5 is stored as 20 with an empty fill and 1000 as 120 with a full
    // one.
    const Case cases[] = {{20, 0, 20}, {120, 300, 120},  {70, 150, 70},
                          {-5, 0, 20}, {1000, 300, 120}, {21, 3, 21}};
    for (const Case& c : cases) {
        slider.SetValue(c.value);
        const RECT fill = PosOf(L"FunSet_W_ProgressBar2");
        EXPECT_EQ(track.left, fill.left) << c.value;
        EXPECT_EQ(c.fillWidth, fill.right - fill.left) << c.value;
        EXPECT_EQ(c.stored, slider.GetValue()) << c.value;
    }
    // Equal bounds: nothing moves.
    slider.SetMinValue(50);
    slider.SetMaxValue(50);
    // Read after both bounds are set, so the comparison covers SetValue alone. With a range of
    // zero the value's share of the track has no answer, and the fill has to stay where it is.
    const RECT before = PosOf(L"FunSet_W_ProgressBar2");
    slider.SetValue(50);
    EXPECT_EQ(before.right, PosOf(L"FunSet_W_ProgressBar2").right);
}

TEST_F(MainWindowPages, HiddenBindingAppliesNoListAndComboSelectsQuietly)
{
    // German is used because its list places the label elsewhere than the skin does; with equal
    // places the test couldn't tell whether the list was applied.
    OpenWindow(kGerman);
    Click(L"Bnt_SetFunction");
    // German places the status texts at 420, the skin at 390.
    CDuilibLabel hidden;
    // The last argument, false, hides the control and skips its list, so the label stays at the
    // skin's 390.
    hidden.Init(L"SelFun_ToolTip1", "funsel_style", "funsel_style_ToolTip1", false);
    EXPECT_FALSE(Control(L"SelFun_ToolTip1")->IsVisible());
    EXPECT_EQ(390, PosOf(L"SelFun_ToolTip1").left);
    // A null name keeps the control bound by the first Init and now applies the list to it: the
    // same label moves to 420.
    hidden.Init(nullptr, "funsel_style", "funsel_style_ToolTip1", true);
    EXPECT_EQ(420, PosOf(L"SelFun_ToolTip1").left);

    // On the function list an "itemselect" from the hot-key combo would store the hot key: a quiet
    // selection stores nothing.
    Click(L"Bnt_SelectFunction");
    // Taken from the file before the combo is touched; the comparison after Settle shows that none
    // of the selections reached the store.
    const std::string hotKey = FileValue("FunSelect", "HotKey");
    CDuilibCombo combo;
    combo.Init(L"HotKey_Combox", "funsel_style", "funsel_style_HotKey_Combox", true);
    combo.RemoveAll();
    combo.AddItem(L"a");
    combo.AddItem(L"b");
    combo.AddItem(L"c");
    // An index below zero selects the first entry instead of clearing the selection.
    combo.SelectItem(-3);
    EXPECT_EQ(0, combo.GetCurSel());
    combo.SelectItem(2);
    EXPECT_EQ(2, combo.GetCurSel());
    Settle();
    EXPECT_EQ(hotKey, FileValue("FunSelect", "HotKey"));

    // A binder whose control isn't found stays unbound, and its getters answer with zeros, so a
    // page can go on using it.
    CDuilibLabel missing;
    missing.Init(L"NoSuchControl", "funsel_style", "funsel_style_ToolTip1", true);
    EXPECT_FALSE(missing.IsBound());
    const RECT nothing = missing.GetPos();
    EXPECT_EQ(0, nothing.right);
    CDuilibCombo noCombo;
    noCombo.Init(L"NoSuchCombo", "funsel_style", "funsel_style_HotKey_Combox", true);
    EXPECT_FALSE(noCombo.IsBound());
    EXPECT_EQ(0, noCombo.GetCurSel());
    // The two made-up names above are misses on purpose, so the list is taken and dropped here.
    TakeBindingMisses();
}

TEST_F(MainWindowPages, TabsShowOnePageAndRecordIt)
{
    // The recorded page is 0 for the function list and 1 for the function settings.
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    EXPECT_EQ(1, config->GetCurrentPage()) << "the function settings open first";
    EXPECT_TRUE(Control(L"FunSet_W_Slider")->IsVisible());
    EXPECT_FALSE(Control(L"SelFun_bk1")->IsVisible());

    Click(L"Bnt_SelectFunction");
    EXPECT_EQ(0, config->GetCurrentPage());
    EXPECT_TRUE(Control(L"SelFun_bk1")->IsVisible());
    EXPECT_FALSE(Control(L"FunSet_W_Slider")->IsVisible());
    EXPECT_FALSE(Control(L"FunSet_Searchlight_Bnt")->IsVisible());

    Click(L"Bnt_SetFunction");
    EXPECT_EQ(1, config->GetCurrentPage());
    EXPECT_FALSE(Control(L"SelFun_bk1")->IsVisible());
    // The sub-page last chosen comes back.
    Click(L"FunSet_Postil_Bnt");
    EXPECT_EQ(CFunctionSetPageUI::kAnnotation, Pages()->GetFunctionSetSubPage());
    EXPECT_TRUE(Control(L"FunSet_Postil_W_Slider")->IsVisible());
    EXPECT_FALSE(Control(L"FunSet_W_Slider")->IsVisible());
    // Leaving for another main tab must hide the open sub-page's controls as well, and coming back
    // must show the annotation page, not the spotlight page that opened first.
    Click(L"Bnt_AboutUs");
    EXPECT_FALSE(Control(L"FunSet_Postil_W_Slider")->IsVisible());
    Click(L"Bnt_SetFunction");
    EXPECT_TRUE(Control(L"FunSet_Postil_W_Slider")->IsVisible());
    // Only the chosen sub-page's tab is marked.
    auto* chosen = static_cast<DuiLib::CButtonUI*>(Control(L"FunSet_Postil_Bnt"));
    auto* other = static_cast<DuiLib::CButtonUI*>(Control(L"FunSet_Zoom_Bnt"));
    // The mark is the button's normal image, so the file name within the image text tells a chosen
    // tab from the others.
    EXPECT_NE(std::wstring::npos, std::wstring(chosen->GetNormalImage().c_str()).find(L"NormalSelect.png"));
    EXPECT_EQ(std::wstring::npos, std::wstring(other->GetNormalImage().c_str()).find(L"NormalSelect.png"));
    // The advanced tab never shows.
    EXPECT_FALSE(Control(L"FunSet_Advanced_Features_Bnt")->IsVisible());
}

// The function list, with the row controls by row (1-6).
class FunctionList : public PagesTest {
protected:
    // The base SetUp has to run first, since Click needs its window. The window opens on the
    // function settings, so the list is brought up here for every test of the fixture.
    void SetUp() override
    {
        PagesTest::SetUp();
        Click(L"Bnt_SelectFunction");
    }
    // Row("Text", 2) gives "SelFun_Text2". Rows count from 1 here, while the model's GetIsUsedAt
    // counts from 0.
    std::wstring Row(const wchar_t* part, int row)
    {
        return std::wstring(L"SelFun_") + part + std::to_wstring(row);
    }
    // The mask drops the alpha byte, so 0xFF828282 compares as 0x828282. The cast holds only for
    // the parts that are labels, such as "Text".
    DWORD NameColour(int row)
    {
        return static_cast<DuiLib::CLabelUI*>(Control(Row(L"Text", row).c_str()))->GetTextColor() & 0xFFFFFF;
    }
    std::wstring Background(int row) { return Control(Row(L"bk", row).c_str())->GetBkImage().c_str(); }
    // Reads the order from the settings model, not from the file. The buffer holds six digits and
    // the closing zero.
    std::string Digits() const
    {
        char order[7] = {};
        CPresenterConfig::GetInstance()->GetSelValue(order);
        return order;
    }
};

TEST_F(FunctionList, ASwitchGreysItsRowAndWritesTheEnableText)
{
    EXPECT_EQ(0xFFFFFFu, NameColour(2));
    Click(L"SelFun_Select2");
    // Each row has its digit, so row 2 off turns the default 111110 into 101110. The last digit is
    // 0 from the start: that is the screenshot row.
    EXPECT_EQ("101110", FileValue("FunSelect", "IsUsed"));
    EXPECT_EQ(0, CPresenterConfig::GetInstance()->GetIsUsedAt(1));
    EXPECT_EQ(0x828282u, NameColour(2));
    EXPECT_NE(std::wstring::npos, Background(2).find(L"bk1.png"));
    EXPECT_FALSE(Control(L"SelFun_Down2")->IsEnabled());
    EXPECT_FALSE(std::wstring(Control(L"SelFun_ToolTip2")->GetText().c_str()).empty());

    Click(L"SelFun_Select2");
    EXPECT_EQ("111110", FileValue("FunSelect", "IsUsed"));
    EXPECT_EQ(0xFFFFFFu, NameColour(2));
    EXPECT_TRUE(Control(L"SelFun_Down2")->IsEnabled());
    EXPECT_TRUE(std::wstring(Control(L"SelFun_ToolTip2")->GetText().c_str()).empty());
}

TEST_F(FunctionList, AMoveCarriesTheEnableDigitAndResetPutsAllBack)
{
    // A disabled row's arrows are off: its neighbour moves it.
    Click(L"SelFun_Select2");
    Click(L"SelFun_Down2");
    EXPECT_EQ("123456", FileValue("FunSelect", "SelValue"));
    // Rows 2 and 3 change places in both texts: the order 123456 becomes 132456, and the enable
    // text 101110 becomes 110110, so the 0 stays with the spotlight.
    Click(L"SelFun_Up3");
    EXPECT_EQ("132456", FileValue("FunSelect", "SelValue"));
    EXPECT_EQ("110110", FileValue("FunSelect", "IsUsed"));
    EXPECT_EQ("132456", Digits());
    EXPECT_EQ(0x828282u, NameColour(3)) << "the disabled spotlight went down with its state";
    // Rows 4 and 5 are both on, so only the order text changes, from 132456 to 132546.
    Click(L"SelFun_Up5");
    EXPECT_EQ("132546", FileValue("FunSelect", "SelValue"));
    Click(L"SelFun_Down3");
    EXPECT_EQ("132546", FileValue("FunSelect", "SelValue")) << "row 3 holds the disabled spotlight";

    // Reset restores the enable text along with the order, so the spotlight is on again although
    // it was switched off by hand.
    Click(L"SelFun_Reset");
    EXPECT_EQ("123456", FileValue("FunSelect", "SelValue"));
    EXPECT_EQ("111110", FileValue("FunSelect", "IsUsed"));
    EXPECT_EQ(0xFFFFFFu, NameColour(2));
}

TEST_F(FunctionList, TheDisabledScreenshotRowIsHidden)
{
    EXPECT_FALSE(Control(L"SelFun_bk6")->IsVisible());
    EXPECT_FALSE(Control(L"SelFun_Text6")->IsVisible());
    EXPECT_TRUE(Control(L"SelFun_bk5")->IsVisible());
    EXPECT_FALSE(Control(L"SelFun_Up1")->IsVisible()) << "the mouse row is fixed";
    EXPECT_FALSE(Control(L"SelFun_Select1")->IsVisible());
    EXPECT_FALSE(Control(L"HotKey_Combox")->IsVisible());
}

// Message 2035 (device connected) adapts the list: the hot-key row for a mouse, the reset for a presenter.
TEST_F(FunctionList, AConnectedMouseGetsTheHotKeyRow)
{
    // The settings model's load (the device kind) opens on the function settings again.
    CPresenterConfig::SetServiceHook([] { return [] { return 1; }; });
    // Load asks the hook for the device kind, so the hook has to be set before it.
    CPresenterConfig::GetInstance()->Load();
    Click(L"Bnt_SelectFunction");
    SendMessageW(window, WM_ON_DEVICE_CONNECTED, 0, 0);
    Settle();
    EXPECT_TRUE(Control(L"HotKey_Combox")->IsVisible());
    EXPECT_TRUE(Control(L"HotKey_Setting")->IsVisible());
    EXPECT_FALSE(Control(L"SelFun_Reset")->IsVisible());

    // The third entry of the drop-down list: the magnifier, hot key 4.
    auto* combo = static_cast<DuiLib::CComboUI*>(Control(L"HotKey_Combox"));
    const RECT box = combo->GetPos();
    const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    // The open list is a window of its own: the clicks that follow go to its handle, in its own
    // client coordinates.
    const HWND list = combo->GetDropWindow();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(IsWindow(list));
    // Two whole entries plus half of one reach the middle of the third: with entries 30 high, y is
    // 60 + 15 = 75.
    const LPARAM third = MAKELPARAM(20, 2 * combo->GetItemHeight(2) + combo->GetItemHeight(2) / 2);
    SendMessageW(list, WM_MOUSEMOVE, 0, third);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, third);
    SendMessageW(list, WM_LBUTTONUP, 0, third);
    Settle();
    // What is stored is the function's number, 4, not the entry's index in the list, 2.
    EXPECT_EQ("4", FileValue("FunSelect", "HotKey"));
    EXPECT_EQ(4, CPresenterConfig::GetInstance()->GetHotKey());

    // Back to kind 0 in the same window: the hot-key row has to go again and the reset has to
    // return.
    CPresenterConfig::SetServiceHook([] { return [] { return 0; }; });
    CPresenterConfig::GetInstance()->Load();
    Click(L"Bnt_SelectFunction");
    SendMessageW(window, WM_ON_DEVICE_CONNECTED, 0, 0);
    Settle();
    EXPECT_FALSE(Control(L"HotKey_Combox")->IsVisible());
    EXPECT_TRUE(Control(L"SelFun_Reset")->IsVisible());
    // The hook is set on the class, not on the window, so it would stay in force for later tests.
    CPresenterConfig::SetServiceHook(nullptr);
}

// The connection's message usually comes while another tab shows: the rows follow the kind at every
// showing of the list, and every tab switch back to it.
TEST_F(FunctionList, TheHotKeyRowAndTheResetFollowTheConnectedKindAtEveryShowing)
{
    struct Case {
        int kind;
        bool mouse;
    };
    // Kinds 1 and 2 both count as a mouse. Kind 0 comes last, so the rows also have to change back
    // after a mouse.
    for (const Case c : {Case{1, true}, Case{2, true}, Case{0, false}}) {
        SCOPED_TRACE(c.kind);
        // Each lambda keeps its own copy of the kind, because the inner one is called after the
        // outer one has returned.
        CPresenterConfig::SetServiceHook([kind = c.kind] { return [kind] { return kind; }; });
        CPresenterConfig::GetInstance()->Load();
        // Leaves the list before the message is sent, so the message arrives while the rows are
        // hidden.
        Click(L"Bnt_SetFunction");
        SendMessageW(window, WM_ON_DEVICE_CONNECTED, 0, 0);
        Settle();
        for (int showing = 0; showing < 2; ++showing) {
            Click(L"Bnt_SelectFunction");
            EXPECT_EQ(c.mouse, Control(L"HotKey_Combox")->IsVisible()) << showing;
            EXPECT_EQ(c.mouse, Control(L"HotKey_Setting")->IsVisible()) << showing;
            EXPECT_EQ(!c.mouse, Control(L"SelFun_Reset")->IsVisible()) << showing;
            // Going to another tab makes the next click a fresh showing; the second round catches
            // rows that are right only the first time.
            Click(L"Bnt_AboutUs");
        }
    }
    CPresenterConfig::SetServiceHook(nullptr);
}

// A laser colour no button offers shows no dot, not the picture another page left on the shared label.
class UnknownLaserColour : public PagesTest {
protected:
    std::string ConfigSections() const override { return "[FunSet_DigitalLaser]\nDigitalLaserColor=0\n"; }
};

TEST_F(UnknownLaserColour, ShowsNoDotOnTheSharedPreviewLabel)
{
    Click(L"Bnt_SetFunction");
    // The spotlight page goes first to put its picture on the shared label; otherwise an empty
    // image on the laser page would prove nothing.
    Click(L"FunSet_Searchlight_Bnt");
    ASSERT_NE(L"", std::wstring(Control(L"FunSet_Mouse_Center")->GetBkImage().c_str()));
    Click(L"FunSet_DigitalLaser_Bnt");
    EXPECT_EQ(L"", std::wstring(Control(L"FunSet_Mouse_Center")->GetBkImage().c_str()));
    // A colour that has a button brings the dot back, so the label was only cleared, not put out
    // of use.
    Click(L"FunSet_laserPen_Green_Ratio");
    EXPECT_NE(
        std::wstring::npos,
        std::wstring(Control(L"FunSet_Mouse_Center")->GetBkImage().c_str()).find(L"DigitalLaser_Green.png"));
}

TEST(FunctionListTexts, DamagedTextsReadAsTheDefaultsWithALogLine)
{
    struct Case {
        const char* order;
        const char* enable;
    };
    // Cut by the store to six characters, out-of-range digits, a function twice, the mouse not first.
    const Case cases[] = {{"123", "111110"},    {"122222", "111110"},  {"1234567", "2"},
                          {"213456", "11111x"}, {"12345a", "1111101"}, {"", ""}};
    // The store's path is set at start-up; this test may run before any other made it.
    InitConfigDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        ASSERT_TRUE(WriteBytes(
            ConfigPath(), std::string("[FunSelect]\nSelValue=") + c.order + "\nIsUsed=" + c.enable + "\n"));
        // Starts after the file is written, so the lines taken below come from the two reads.
        LogLines log;
        char order[7] = {};
        char enable[7] = {};
        ReadSelValue(order, sizeof(order));
        ReadIsUsed(enable, sizeof(enable));
        const std::string o = order;
        const std::string e = enable;
        EXPECT_TRUE(IsOrderText(order)) << o;
        EXPECT_TRUE(IsEnableText(enable)) << e;
        // The table holds no valid order other than 123456, so any other first six characters mean
        // damage. "1234567" is cut to 123456 and counts as sound.
        const bool orderCut = std::string(c.order).substr(0, 6) != "123456";
        if (orderCut) {
            EXPECT_EQ("123456", o);
        }
        const std::vector<std::string> lines = log.Take();
        bool logged = false;
        for (const std::string& line : lines) logged = logged || line.find("is damaged") != std::string::npos;
        // Damage to either text is enough for a line: in the third case the order is sound after
        // the cut, but the enable text "2" is too short. "1111101" is cut to 111110 and causes
        // none, though the order "12345a" beside it does.
        EXPECT_EQ(orderCut || std::string(c.enable).substr(0, 6) != "111110", logged);
    }
    // Removes the last damaged file, so that a later test doesn't start from it.
    DeleteFileA(ConfigPath().c_str());
}

}  // namespace
