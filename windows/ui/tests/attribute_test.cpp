/*
 * Checks how DuiLib turns skin text into values: colours, rectangles, image strings, attribute
 * lists and file names. Two tests call CRenderEngine's parsers directly. Two more apply whole
 * lists to a label and read the result back through its getters, so splitting, conversion and
 * layout are tested together. The last follows file names from CPaintManagerUI's static paths to
 * its picture cache.
 */
#include <gtest/gtest.h>

#include "windows/ui/UIlib.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

TEST(AttributeTest, ColoursParse)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        DWORD color;
    };
    // Eight hex digits carry their own alpha and six get 0xFF, so 0X00ABFA becomes 0xFF00ABFA. A
    // plain decimal is taken as it is: 16711680 stays 0x00FF0000, with alpha 0. The color of a
    // failing row is not compared.
    const Case cases[] = {
        {L"#FF112233", true, 0xFF112233},
        {L"0x80FF0000", true, 0x80FF0000},
        {L"0X00ABFA", true, 0xFF00ABFA},
        {L"#112233", true, 0xFF112233},
        {L"#00000000", true, 0x00000000},
        {L"16711680", true, 16711680},
        {L"#GG0000", false, 0},
        {L"", false, 0},
        {L"red", false, 0},
    };
    for (const Case& c : cases) {
        // A filler that no row expects, so a parser that returns true without writing the colour
        // still fails.
        DWORD color = 0xDEADBEEF;
        EXPECT_EQ(CRenderEngine::ParseColor(c.text, color), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(color, c.color) << c.text;
        }
    }
}

TEST(AttributeTest, RectsAndImageStringsParse)
{
    RECT rc;
    ASSERT_TRUE(CRenderEngine::ParseRect(L"10,20,30,40", rc));
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.top, 20);
    EXPECT_EQ(rc.right, 30);
    EXPECT_EQ(rc.bottom, 40);
    // rc still holds 10,20,30,40 here, so right being 0 shows that numbers left out are written as
    // 0. The blank after the comma is accepted.
    ASSERT_TRUE(CRenderEngine::ParseRect(L"-5, 7", rc));
    EXPECT_EQ(rc.left, -5);
    EXPECT_EQ(rc.top, 7);
    EXPECT_EQ(rc.right, 0);
    EXPECT_FALSE(CRenderEngine::ParseRect(L"", rc));

    TDrawInfoUI info;
    ASSERT_TRUE(CRenderEngine::ParseImageString(
        L"file='button\\FunctionSet\\on.png' source='1,2,3,4' corner='5,6,7,8' fade='128' mask='#FFFF00FF'",
        info));
    EXPECT_EQ(info.sFile, L"button\\FunctionSet\\on.png");
    EXPECT_TRUE(info.bSource);
    EXPECT_EQ(info.rcSource.right, 3);
    EXPECT_EQ(info.rcCorner.bottom, 8);
    EXPECT_EQ(info.uFade, 128);
    EXPECT_TRUE(info.bMask);
    EXPECT_EQ(info.dwMask, 0xFFFF00FFu);
    // A string without attributes is the file name itself. info still has bSource set from the
    // call above, so this also checks that a parse clears what the last one left.
    ASSERT_TRUE(CRenderEngine::ParseImageString(L"plain.png", info));
    EXPECT_EQ(info.sFile, L"plain.png");
    EXPECT_FALSE(info.bSource);
    EXPECT_FALSE(CRenderEngine::ParseImageString(L"", info));
    EXPECT_FALSE(CRenderEngine::ParseImageString(L"source='1,2,3,4'", info));
    // Double quotes take any path a file name allows: apostrophes, equals signs, blanks.
    ASSERT_TRUE(CRenderEngine::ParseImageString(L"file=\"C:\\Team's tools\\a=b c.png\" fade='64'", info));
    EXPECT_EQ(info.sFile, L"C:\\Team's tools\\a=b c.png");
    EXPECT_EQ(info.uFade, 64);
}

TEST(AttributeTest, AttributeListSetsControl)
{
    CContainerUI parent;
    // A parent away from the origin tells offset from position: the label must land at 100 + 10 =
    // 110 and 200 + 20 = 220.
    parent.SetPos({100, 200, 600, 700});
    auto* label = new CLabelUI;
    parent.Add(label);
    // pos gives a width of 110 - 10 = 100 and a height of 60 - 20 = 40; the width after it
    // replaces the 100 with 50. The apostrophes in bkimage belong to its value, which only a
    // double quote ends.
    label->ApplyAttributeList(
        L"float=\"true\" pos=\"10,20,110,60\" width=\"50\" bkcolor=\"#FF00FF00\" text=\"hi\" name=\"lbl\" "
        L"align=\"center\" font=\"2\" textcolor=\"0xFF010203\" padding=\"1,2,3,4\" "
        L"bkimage=\"file='a.png' corner='2,2,2,2'\"");
    EXPECT_TRUE(label->IsFloat());
    EXPECT_EQ(label->GetFixedXY().cx, 10);
    EXPECT_EQ(label->GetFixedXY().cy, 20);
    EXPECT_EQ(label->GetFixedWidth(), 50);
    EXPECT_EQ(label->GetFixedHeight(), 40);
    // A floating control's pos is relative to its parent.
    EXPECT_EQ(label->GetPos().left, 110);
    EXPECT_EQ(label->GetPos().top, 220);
    EXPECT_EQ(label->GetBkColor(), 0xFF00FF00u);
    EXPECT_EQ(label->GetText(), L"hi");
    EXPECT_EQ(label->GetName(), L"lbl");
    EXPECT_TRUE(label->GetTextStyle() & DT_CENTER);
    EXPECT_EQ(label->GetFont(), 2);
    EXPECT_EQ(label->GetTextColor(), 0xFF010203u);
    EXPECT_EQ(label->GetPadding().bottom, 4);
    EXPECT_EQ(label->GetBkImage(), L"file='a.png' corner='2,2,2,2'");

    parent.SetPos({0, 0, 500, 500});
    EXPECT_EQ(label->GetPos().left, 10) << "relayout keeps the offset from the parent";
    label->ApplyAttributeList(L"visible=\"false\"");
    EXPECT_FALSE(label->IsVisible());
}

TEST(AttributeTest, AttributeListStopsAtOddSeparators)
{
    struct Case {
        const wchar_t* list;
        int width;
    };
    const Case cases[] = {
        {L"text=\"a\" width=\"7\"", 7},
        {L"text=\"a\"  width=\"7\"", 0},  // two blanks: the name becomes " width"
        {L"text=\"a\"\nwidth=\"7\"", 0},  // a line break ends the list
        {L"text=a width=\"7\"", 0},       // unquoted value ends the list
        {L"width=\"7\" text=\"a b\"", 7},
    };
    for (const Case& c : cases) {
        // A new label for each row starts with a fixed width of 0, so 0 means that width was never
        // applied.
        CLabelUI label;
        label.ApplyAttributeList(c.list);
        EXPECT_EQ(label.GetFixedWidth(), c.width) << testing::PrintToString(std::wstring(c.list));
    }
}

TEST(AttributeTest, ResourceFilesResolve)
{
    SkinFolder folder;
    folder.WritePng(L"skin\\blue.png", 4, 3, 0xFF0000FF);
    folder.WritePng(L"ImgRes\\help\\left.png", 2, 2, 0xFFFF0000);
    // The current path is static, so later tests in the process would see the temporary folder; it
    // is put back at the end.
    const CDuiString savedCurrent = CPaintManagerUI::GetCurrentPath();
    CPaintManagerUI::SetCurrentPath(folder.wstring().c_str());
    // A relative resource path counts from the current path: blue.png resolves to skin\blue.png
    // inside the folder.
    CPaintManagerUI::SetResourcePath(L"skin");

    EXPECT_EQ(std::wstring(CPaintManagerUI::GetResourceFile(L"blue.png")), folder.wstring(L"skin\\blue.png"));
    // Not in the resource folder: relative to the current folder.
    EXPECT_EQ(std::wstring(CPaintManagerUI::GetResourceFile(L"ImgRes\\help\\left.png")),
              folder.wstring(L"ImgRes\\help\\left.png"));
    EXPECT_EQ(std::wstring(CPaintManagerUI::GetResourceFile(L"C:\\x\\y.png")), L"C:\\x\\y.png");

    CPaintManagerUI pm;
    Gdiplus::Bitmap* relative = pm.GetImage(L"blue.png");
    ASSERT_NE(relative, nullptr);
    Gdiplus::Bitmap* absolute = pm.GetImage(folder.wstring(L"skin\\blue.png").c_str());
    EXPECT_EQ(absolute, relative) << "one cached picture per file";
    EXPECT_EQ(pm.GetImage(L"missing.png"), nullptr);

    // A picture that appears later is found then.
    folder.WritePng(L"skin\\late.png", 1, 1, 0xFF00FF00);
    EXPECT_NE(pm.GetImage(L"late.png"), nullptr);

    CPaintManagerUI::SetCurrentPath(savedCurrent.c_str());
}
