/*
 * Drives the kit's controls with window messages and checks the notifications and the state that
 * follow. Each test gets its own hidden window built from the sample skin. Mouse input sent
 * through Post waits in the queue until PumpUntil or PumpFor runs the messages. Notifications
 * collect in window.notes, which the tests clear between steps so that a count covers one step
 * only.
 */
#include <gtest/gtest.h>

#include "windows/ui/UIlib.h"
#include "windows/ui/tests/TestWindow.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

namespace {

// Members are destroyed in reverse order of declaration, so the window goes before the folder that
// holds its skin. pm points into window and is set only once SetUp has created it.
class InputTest : public testing::Test {
protected:
    void SetUp() override
    {
        // CreateHidden builds the window from Sample.xml, so the resource folder has to be set
        // first.
        folder.UseSampleSkin();
        ASSERT_NE(window.CreateHidden(), nullptr);
        pm = &window.m_pm;
    }
    void TearDown() override
    {
        // googletest runs TearDown even when the ASSERT in SetUp fails, so there may be no window
        // to destroy.
        if (window.GetHWND()) DestroyWindow(window.GetHWND());
    }

    void Post(UINT msg, WPARAM wParam, POINT pt)
    {
        PostMessageW(window.GetHWND(), msg, wParam, MAKELPARAM(pt.x, pt.y));
    }

    SkinFolder folder;
    TestWindow window{L"Sample.xml"};
    CPaintManagerUI* pm = nullptr;
};

}  // namespace

TEST_F(InputTest, ClickOnButtonSendsClick)
{
    window.Click(L"btn");
    ASSERT_TRUE(PumpUntil([&] { return window.CountNotes(L"click") > 0; }));
    ASSERT_EQ(window.CountNotes(L"click"), 1);
    EXPECT_TRUE(window.HasNote(L"click", L"btn"));
    EXPECT_TRUE(window.HasNote(L"setfocus", L"btn"));

    // Pressed on the button but let go outside, on a label, or on a disabled button: no click.
    window.notes.clear();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, window.CentreOf(L"btn"));
    Post(WM_MOUSEMOVE, MK_LBUTTON, window.CentreOf(L"status"));
    Post(WM_LBUTTONUP, 0, window.CentreOf(L"status"));
    window.Click(L"status");
    pm->FindControl(L"okbtn")->SetEnabled(false);
    window.Click(L"okbtn");
    // Nothing marks the absence of a click, so the queued messages get a fixed time to be handled
    // before the count.
    PumpFor(200);
    EXPECT_EQ(window.CountNotes(L"click"), 0);
}

TEST_F(InputTest, OptionsToggleAndGroup)
{
    auto* opt1 = static_cast<COptionUI*>(pm->FindControl(L"opt1"));
    auto* opt2 = static_cast<COptionUI*>(pm->FindControl(L"opt2"));
    auto* check = static_cast<COptionUI*>(pm->FindControl(L"check"));

    window.Click(L"opt1");
    ASSERT_TRUE(PumpUntil([&] { return window.HasNote(L"selectchanged", L"opt1"); }));
    EXPECT_TRUE(window.HasNote(L"click", L"opt1"));
    EXPECT_TRUE(window.HasNote(L"selectchanged", L"opt2")) << "the other option of the group is cleared";
    EXPECT_TRUE(opt1->IsSelected());
    EXPECT_FALSE(opt2->IsSelected());

    // Clicking the selected option of a group keeps it selected and sends no change.
    window.notes.clear();
    window.Click(L"opt1");
    ASSERT_TRUE(PumpUntil([&] { return window.HasNote(L"click", L"opt1"); }));
    // The click note is in, but an unwanted selectchanged could still follow it, so pump a little
    // longer before counting none.
    PumpFor(50);
    EXPECT_EQ(window.CountNotes(L"selectchanged"), 0);
    EXPECT_TRUE(opt1->IsSelected());

    // An option without a group toggles.
    window.notes.clear();
    window.Click(L"check");
    ASSERT_TRUE(PumpUntil([&] { return window.CountNotes(L"selectchanged") == 1; }));
    EXPECT_TRUE(check->IsSelected());
    window.Click(L"check");
    ASSERT_TRUE(PumpUntil([&] { return window.CountNotes(L"selectchanged") == 2; }));
    EXPECT_FALSE(check->IsSelected());
}

TEST_F(InputTest, SliderDragSendsMoveThenValueChanged)
{
    auto* slider = static_cast<CSliderUI*>(pm->FindControl(L"slider"));
    pm->UpdateLayout();
    const RECT rc = slider->GetPos();  // 10,100 - 210,120: 190 pixels of travel for 0..100
    const int y = (rc.top + rc.bottom) / 2;
    // The thumb's middle at value 0: the slider is 200 pixels wide with 190 of travel, which
    // leaves 5 at each end.
    const int x0 = rc.left + 5;

    Post(WM_MOUSEMOVE, 0, {x0, y});
    Post(WM_LBUTTONDOWN, MK_LBUTTON, {x0, y});
    Post(WM_MOUSEMOVE, MK_LBUTTON, {x0 + 95, y});
    // Offsets of 95 and 142 pixels give 95 / 190 = 50% and 142 / 190 = 74.7%, rounded to 75. Each
    // move with the button down sends a movevaluechanged; the release sends the single
    // valuechanged, last of all.
    Post(WM_MOUSEMOVE, MK_LBUTTON, {x0 + 142, y});
    Post(WM_LBUTTONUP, 0, {x0 + 142, y});
    ASSERT_TRUE(PumpUntil([&] { return window.CountNotes(L"valuechanged") == 1; }));
    EXPECT_EQ(slider->GetValue(), 75);
    EXPECT_EQ(window.CountNotes(L"movevaluechanged"), 2);
    EXPECT_EQ(window.notes.back().type, L"valuechanged");
    EXPECT_EQ(window.notes.back().sender, L"slider");

    // Dragging past the end stops at the maximum; SetValue keeps within the bounds and sends nothing.
    window.notes.clear();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, {x0 + 50, y});
    Post(WM_MOUSEMOVE, MK_LBUTTON, {rc.right + 300, y});
    Post(WM_LBUTTONUP, 0, {rc.right + 300, y});
    ASSERT_TRUE(PumpUntil([&] { return window.CountNotes(L"valuechanged") == 1; }));
    EXPECT_EQ(slider->GetValue(), 100);
    window.notes.clear();
    slider->SetValue(-20);
    EXPECT_EQ(slider->GetValue(), 0);
    slider->SetMaxValue(50);
    slider->SetValue(70);
    EXPECT_EQ(slider->GetValue(), 50);
    PumpFor(50);
    EXPECT_TRUE(window.notes.empty());
}

TEST_F(InputTest, ComboSelectsFromItsList)
{
    auto* combo = static_cast<CComboUI*>(pm->FindControl(L"combo"));
    EXPECT_EQ(combo->GetCurSel(), -1);
    window.Click(L"combo");
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWindow() != nullptr; }));
    HWND drop = combo->GetDropWindow();
    EXPECT_TRUE(IsWindowVisible(drop));
    RECT dropRect;
    GetWindowRect(drop, &dropRect);
    RECT comboRect = combo->GetPos();
    // GetPos is in client coordinates while GetWindowRect gives screen ones, so the corner is
    // converted before the two are compared.
    POINT below = {comboRect.left, comboRect.bottom};
    ClientToScreen(window.GetHWND(), &below);
    EXPECT_EQ(dropRect.left, below.x);

    // Entries are 24 pixels high: the second one is "two".
    PostMessageW(drop, WM_MOUSEMOVE, 0, MAKELPARAM(20, 24 + 12));
    // y = 24 + 12 = 36 is the middle of the second row, which spans 24 to 48.
    PostMessageW(drop, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 24 + 12));
    PostMessageW(drop, WM_LBUTTONUP, 0, MAKELPARAM(20, 24 + 12));
    ASSERT_TRUE(PumpUntil([&] { return window.CountNotes(L"itemselect") == 1; }));
    const auto& note = window.notes.back();
    EXPECT_EQ(note.sender, L"combo");
    // wParam carries the new index and lParam the one before it, here -1 for no selection.
    EXPECT_EQ(note.wParam, 1u);
    EXPECT_EQ(note.lParam, -1);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), L"two");
    EXPECT_EQ(combo->GetDropWindow(), nullptr);
    EXPECT_FALSE(IsWindow(drop));

    // A click outside the open list closes it without a choice.
    window.notes.clear();
    window.Click(L"combo");
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWindow() != nullptr; }));
    drop = combo->GetDropWindow();
    // The point lies outside the list, but the message goes to the list's own window, as it would
    // with the mouse captured.
    PostMessageW(drop, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-50, -50));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWindow() == nullptr; }));
    EXPECT_EQ(window.CountNotes(L"itemselect"), 0);

    // By code: out of range fails, re-selecting sends nothing; a list built by code.
    EXPECT_FALSE(combo->SelectItem(5));
    // Item 1 is still selected from the first part, so the call succeeds without a change. The
    // count needs no pumping: the SelectItem(0) below shows that the note arrives within the call.
    EXPECT_TRUE(combo->SelectItem(1));
    EXPECT_EQ(window.CountNotes(L"itemselect"), 0);
    combo->RemoveAll();
    EXPECT_EQ(combo->GetCurSel(), -1);
    for (const wchar_t* text : {L"a", L"b"}) {
        auto* item = new CListLabelElementUI;
        item->SetText(text);
        combo->Add(item);
    }
    EXPECT_TRUE(combo->SelectItem(0));
    EXPECT_EQ(combo->GetText(), L"a");
    EXPECT_EQ(window.CountNotes(L"itemselect"), 1);
}

TEST_F(InputTest, EditTypesThroughNativeBox)
{
    auto* edit = static_cast<CEditUI*>(pm->FindControl(L"edit"));
    EXPECT_EQ(edit->GetNativeWindow(), nullptr);
    window.Click(L"edit");
    ASSERT_TRUE(PumpUntil([&] { return window.HasNote(L"setfocus", L"edit"); }));
    HWND native = edit->GetNativeWindow();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(IsChild(window.GetHWND(), native));

    // The characters go straight to the native box; each changes the text once, hence two
    // textchanged notes.
    SendMessageW(native, WM_CHAR, L'h', 1);
    SendMessageW(native, WM_CHAR, L'i', 1);
    ASSERT_TRUE(PumpUntil([&] { return window.CountNotes(L"textchanged") == 2; }));
    EXPECT_EQ(edit->GetText(), L"hi");

    // Clicking elsewhere ends the editing; the text stays.
    window.Click(L"status");
    ASSERT_TRUE(PumpUntil([&] { return window.HasNote(L"killfocus", L"edit"); }));
    EXPECT_EQ(edit->GetNativeWindow(), nullptr);
    EXPECT_EQ(edit->GetText(), L"hi");
    // The control may let go of the box before its window is destroyed, so give that some time.
    // The result is ignored because the next line makes the check.
    PumpUntil([&] { return !IsWindow(native); }, 500);
    EXPECT_FALSE(IsWindow(native));

    // Text set by code reaches the box without a textchanged.
    window.notes.clear();
    // Set while no box exists, so the text must be handed over when the click creates one.
    edit->SetText(L"code");
    window.Click(L"edit");
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeWindow() != nullptr; }));
    wchar_t text[16] = {};
    GetWindowTextW(edit->GetNativeWindow(), text, 16);
    EXPECT_STREQ(text, L"code");
    EXPECT_EQ(window.CountNotes(L"textchanged"), 0);
}
