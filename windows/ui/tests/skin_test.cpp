/*
 * Builds windows and control trees from skins and checks what comes out: control types,
 * rectangles, attributes, error messages and UTF-16 text. The fixture puts the sample skin in
 * place before each test. A test then either opens a hidden window on a skin file and looks
 * controls up by name through its paint manager, or hands markup straight to CDialogBuilder.
 * Rectangles are compared after UpdateLayout, so that they reflect the current window size.
 */
#include <gtest/gtest.h>

#include "windows/ui/UIlib.h"
#include "windows/ui/tests/TestWindow.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

namespace {

class SkinTest : public testing::Test {
protected:
    void SetUp() override { folder.UseSampleSkin(); }

    // A fixture member, so it outlives the windows that the test bodies keep on their stack.
    SkinFolder folder;
};

RECT Rect(LONG l, LONG t, LONG r, LONG b) { return {l, t, r, b}; }

// A null control ends only this helper, because ASSERT_NE returns from the function it stands in;
// the calling test carries on. Each edge is checked separately and labelled with the control's
// name, so a failure tells which side moved.
void ExpectPos(CControlUI* control, RECT expected)
{
    ASSERT_NE(control, nullptr);
    RECT rc = control->GetPos();
    EXPECT_EQ(rc.left, expected.left) << control->GetName().c_str();
    EXPECT_EQ(rc.top, expected.top) << control->GetName().c_str();
    EXPECT_EQ(rc.right, expected.right) << control->GetName().c_str();
    EXPECT_EQ(rc.bottom, expected.bottom) << control->GetName().c_str();
}

}  // namespace

TEST_F(SkinTest, BuildsWindowFromSkin)
{
    TestWindow window(L"Sample.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    EXPECT_TRUE(window.initWindowCalled);
    RECT client;
    GetClientRect(window.GetHWND(), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);

    CPaintManagerUI& pm = window.m_pm;
    struct Expect {
        const wchar_t* name;
        const wchar_t* iface;
    };
    const Expect controls[] = {
        {L"root", L"VerticalLayout"}, {L"top", L"HorizontalLayout"}, {L"title", L"Label"},
        {L"okbtn", L"Button"},        {L"fill", L"Control"},         {L"body", L"Container"},
        {L"opt1", L"Option"},         {L"slider", L"Slider"},        {L"edit", L"Edit"},
        {L"combo", L"Combo"},         {L"tabs", L"TabLayout"},       {L"status", L"Label"}};
    for (const Expect& e : controls) {
        CControlUI* control = pm.FindControl(e.name);
        ASSERT_NE(control, nullptr) << e.name;
        // GetInterface answers null for a type the control does not have. The unchecked
        // static_casts further down rely on these types being right.
        EXPECT_NE(control->GetInterface(e.iface), nullptr) << e.name;
    }
    EXPECT_EQ(pm.FindControl(L"nosuchcontrol"), nullptr);
    EXPECT_EQ(pm.FindControl(L"BTN"), nullptr) << "names are case-sensitive";

    // The top row shares 400 pixels: title takes 0 to 100, okbtn the next 80 up to 180, and fill
    // the remaining 220. body starts at 40, where top ends, and btn lies 10 right and 10 down
    // inside it, hence 10,50.
    pm.UpdateLayout();
    ExpectPos(pm.FindControl(L"top"), Rect(0, 0, 400, 40));
    ExpectPos(pm.FindControl(L"title"), Rect(0, 0, 100, 40));
    ExpectPos(pm.FindControl(L"okbtn"), Rect(100, 0, 180, 40));
    ExpectPos(pm.FindControl(L"fill"), Rect(180, 0, 400, 40));
    ExpectPos(pm.FindControl(L"body"), Rect(0, 40, 400, 300));
    ExpectPos(pm.FindControl(L"btn"), Rect(10, 50, 110, 80));

    // <Default name="Button">, fonts by index, tab selection and visibility from the skin.
    EXPECT_EQ(static_cast<CButtonUI*>(pm.FindControl(L"okbtn"))->GetTextColor(), 0xFF112233u);
    EXPECT_NE(pm.GetFont(2), pm.GetFont(0));
    EXPECT_EQ(pm.GetFont(7), pm.GetDefaultFont());
    EXPECT_FALSE(pm.FindControl(L"tab0")->IsVisible());
    EXPECT_TRUE(pm.FindControl(L"tab1")->IsVisible());
    EXPECT_FALSE(pm.FindControl(L"hidden")->IsVisible());
    EXPECT_TRUE(static_cast<COptionUI*>(pm.FindControl(L"opt2"))->IsSelected());
    EXPECT_EQ(static_cast<CComboUI*>(pm.FindControl(L"combo"))->GetCount(), 3);
    EXPECT_EQ(pm.GetCaptionRect().bottom, 30);

    // A control moved by code stays there after the next layout.
    CControlUI* btn = pm.FindControl(L"btn");
    btn->SetPos(Rect(20, 60, 70, 90));
    // Growing the window by 20 each way makes the layout work out new rectangles: fill stretches
    // from 400 to 420, while btn must keep the one set by hand. The outer width equals fill's
    // right edge, so the client area spans the whole window.
    SetWindowPos(window.GetHWND(), nullptr, 0, 0, 420, 320, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pm.UpdateLayout();
    ExpectPos(btn, Rect(20, 60, 70, 90));
    ExpectPos(pm.FindControl(L"fill"), Rect(180, 0, 420, 40));

    // Custom messages reach HandleCustomMessage and stop there.
    PostMessageW(window.GetHWND(), WM_APP + 3, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !window.customMessages.empty(); }));
    EXPECT_EQ(window.customMessages.front(), static_cast<UINT>(WM_APP + 3));

    window.CenterWindow();
    RECT rc;
    GetWindowRect(window.GetHWND(), &rc);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize is filled in first.
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window.GetHWND(), MONITOR_DEFAULTTONEAREST), &info);
    // The middle is compared with that of the work area, which leaves out the taskbar. Integer
    // halving can lose half a pixel, so a difference of 1 is accepted.
    EXPECT_NEAR((rc.left + rc.right) / 2, (info.rcWork.left + info.rcWork.right) / 2, 1);
    EXPECT_NEAR((rc.top + rc.bottom) / 2, (info.rcWork.top + info.rcWork.bottom) / 2, 1);
    DestroyWindow(window.GetHWND());
}

TEST_F(SkinTest, BadSkinsFail)
{
    CDialogBuilder builder;
    // The Label is never closed, so the end tag of Window does not match it and no tree is
    // returned.
    EXPECT_EQ(builder.Create(L"<Window><Label name=\"x\"></Window>"), nullptr);
    EXPECT_FALSE(builder.GetLastErrorMessage().empty());
    EXPECT_EQ(builder.Create(L"NoSuchSkin.xml"), nullptr);
    EXPECT_NE(builder.GetLastErrorMessage().find(L"NoSuchSkin.xml"), std::wstring::npos);

    // Unknown tags are skipped; several top-level controls share one container.
    CControlUI* root =
        builder.Create(L"<Window><Label name=\"a\"/><Fancy name=\"b\"/><Button name=\"c\"/></Window>");
    ASSERT_NE(root, nullptr);
    auto* container = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
    ASSERT_NE(container, nullptr);
    // Label a and Button c count; Fancy adds nothing.
    EXPECT_EQ(container->GetCount(), 2);
    EXPECT_NE(root->FindControlByName(L"c"), nullptr);
    // No window has taken over this tree, so the test deletes it.
    delete root;

    // A window whose skin is missing is not created.
    TestWindow window(L"Missing.xml");
    EXPECT_EQ(window.CreateHidden(), nullptr);
}

TEST_F(SkinTest, SkinInUtf16WithChineseText)
{
    const std::wstring skin =
        L"\xFEFF<Window size=\"50,40\"><Label name=\"cn\" text=\"\x63D0\x793A\"/></Window>";
    // wchar_t is two bytes, low byte first, on Windows, so the file starts FF FE 3C 00: the byte
    // order mark, then "<". The length is passed explicitly because a zero byte would otherwise
    // end the string after three bytes.
    std::string bytes(reinterpret_cast<const char*>(skin.data()), skin.size() * sizeof(wchar_t));
    folder.Write(L"Utf16.xml", bytes);
    TestWindow window(L"Utf16.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    CControlUI* label = window.m_pm.FindControl(L"cn");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), L"\x63D0\x793A");
    DestroyWindow(window.GetHWND());
}
