// The about and help tabs of the main window, driven with real clicks: the installed version, the
// manual update check against the update service on loopback, the help segments and the help flag.
// The help tab and the update button never show on their own, so a test shows them first, as a
// language's attribute list could.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "core/KMBThread.h"
#include "windows/app/notices/CPresenterHelp.h"
#include "windows/app/pages/CDuilibBinder.h"
#include "windows/app/pages/CMainPages.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/LoopbackHttpServer.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/util/ZipUtils.h"
#include "windows/ui/tests/MessagePump.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

// Is compares these three colours with captured pixels through ColourNear, so a small difference
// in shade still passes. The accent and body colours tell the highlighted half of the help segment
// button from the other half.
constexpr DWORD kHelpAccent = 0x00ABFA;
constexpr DWORD kHelpBody = 0x3A3B40;
constexpr DWORD kAboutBackground = 0x1E1F24;

// The version file sits beside the test module, on disk, so whatever a test writes there outlives
// it until TearDown deletes it.
std::string AboutSetupVersionPath() { return WideToAnsi(GetModuleDir()) + "\\SetupVersion.txt"; }

// Fixture for both tabs. Shoot fills screen and origin and Is reads them, so a test has to call
// Shoot again after each change it wants to check by colour.
class AboutAndHelp : public PagesTest {
protected:
    void TearDown() override
    {
        // A version file left behind would give the next test a version it never wrote.
        DeleteFileA(AboutSetupVersionPath().c_str());
        PagesTest::TearDown();
    }
    void ShowHelpTab()
    {
        Control(L"Bnt_Help")->SetVisible(true);
        Click(L"Bnt_Help");
    }
    // The text is copied into the returned string before the control's temporary string goes away.
    std::wstring Text(const wchar_t* name) { return Control(name)->GetText().c_str(); }
    std::wstring NormalImage(const wchar_t* name)
    {
        // The cast is unchecked, so the name must belong to a button.
        return static_cast<DuiLib::CButtonUI*>(Control(name))->GetNormalImage().c_str();
    }
    // Captures the 1920 x 1080 area at the screen's origin, saves it under the name and notes
    // where the window lies. A failed capture leaves only this method, not the test, and origin
    // then keeps its earlier value.
    void Shoot(const std::wstring& name)
    {
        // Painting comes first so that the picture shows what the last click changed.
        Paint();
        ASSERT_TRUE(screen.FromRect(RECT{0, 0, 1920, 1080}));
        EXPECT_TRUE(SavePageScreenshot(screen, name));
        GetWindowRect(window, &origin);
    }
    ::testing::AssertionResult Is(DWORD expected, int x, int y) const
    {
        // Callers pass positions inside the window while the capture covers the screen, so the
        // window's corner is added: with the window at 100,50, point 200,220 is read at 300,270.
        const DWORD seen = screen.At(origin.left + x, origin.top + y);
        if (ColourNear(seen, expected)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << std::hex << seen << " not " << expected;
    }

    ScreenCapture screen;
    // Zero until the first Shoot.
    RECT origin{};
};

TEST_F(AboutAndHelp, AboutShowsVAndTheFirstLineOfTheVersionFileAndOnlyVersionAndContact)
{
    struct Case {
        const char* file;  // null: no file
        const wchar_t* shown;
    };
    // Only the first line counts. In the second case that line is empty, so nothing is shown, not
    // even the V, although the next line holds 1.2.3. In the third, 4.5.6 is ignored.
    for (const Case& c :
         {Case{nullptr, L""}, Case{"\r\n1.2.3\r\n", L""}, Case{"1.2.3\r\n4.5.6\r\n", L"V1.2.3"}}) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // Each round starts without the file, so the null case really has none.
        DeleteFileA(AboutSetupVersionPath().c_str());
        if (c.file) {
            ASSERT_TRUE(WriteBytes(AboutSetupVersionPath(), c.file));
        }
        // Going to another tab first makes the next click enter the about page anew, with the file
        // as this round left it.
        Click(L"Bnt_SelectFunction");
        Click(L"Bnt_AboutUs");
        EXPECT_EQ(3, CPresenterConfig::GetInstance()->GetCurrentPage());
        EXPECT_EQ(c.shown, Text(L"AboutUs_Ver_Info_Text2"));
    }
    EXPECT_EQ(L"Version", Text(L"AboutUs_Ver_Info_Text1"));
    EXPECT_EQ(L"Support: support@clikora.com", Text(L"AboutUs_contactWay_Text"));
    for (const wchar_t* shown : {L"AboutUs_Ver_Info_Text1", L"AboutUs_Ver_Info_Text2",
                                 L"AboutUs_contactWay_Text", L"AboutUs_contactWay_Bnt"})
        EXPECT_TRUE(Control(shown)->IsVisible()) << WideToAnsi(shown);
    for (const wchar_t* hidden : {L"AboutUs_Ver_Update_Bnt1", L"AboutUs_Ver_Update_Text",
                                  L"AboutUs_Autorun_Text", L"AboutUs_Autorun_Bnt"})
        EXPECT_FALSE(Control(hidden)->IsVisible()) << WideToAnsi(hidden);
    // The language's list placed the lines.
    EXPECT_EQ(200, PosOf(L"AboutUs_Ver_Info_Text1").left);
    EXPECT_EQ(220, PosOf(L"AboutUs_Ver_Info_Text1").top);

    Shoot(L"about_page");
    // The hidden button still has a position, and its centre is the point probed below.
    const RECT button = PosOf(L"AboutUs_Ver_Update_Bnt1");
    // The hidden update button leaves the page's background where it would be.
    EXPECT_TRUE(Is(kAboutBackground, (button.left + button.right) / 2, (button.top + button.bottom) / 2));

    Click(L"Bnt_SetFunction");
    for (const wchar_t* shown : {L"AboutUs_Ver_Info_Text1", L"AboutUs_contactWay_Text"})
        EXPECT_FALSE(Control(shown)->IsVisible()) << WideToAnsi(shown);
}

// The hidden switch still works when shown: it flips the automatic check in config.ini and its picture.
TEST_F(AboutAndHelp, TheAutomaticCheckSwitchFlipsTheStoredValue)
{
    Click(L"Bnt_AboutUs");
    Control(L"AboutUs_Autorun_Bnt")->SetVisible(true);
    // The starting value is read, not assumed, so the test holds with the check stored either way.
    const bool before = CPresenterConfig::GetInstance()->GetIsCheckUpdate();
    EXPECT_NE(std::wstring::npos, NormalImage(L"AboutUs_Autorun_Bnt").find(before ? L"on.png" : L"off.png"));
    // Two clicks, the second undoing the first. If the check starts on, the file must read 0 with
    // off.png, then 1 with on.png, and the setting ends as it began.
    for (bool on : {!before, before}) {
        Click(L"AboutUs_Autorun_Bnt");
        EXPECT_EQ(on ? "1" : "0", FileValue("UpdateVersion", "IsCheckUpdate"));
        EXPECT_NE(std::wstring::npos, NormalImage(L"AboutUs_Autorun_Bnt").find(on ? L"on.png" : L"off.png"));
    }
}

TEST_F(AboutAndHelp, EveryLanguageHasTheAboutPagesLists)
{
    for (int language = 1; language <= 17; ++language) {
        SCOPED_TRACE(language);
        OpenWindow(language);
        Click(L"Bnt_AboutUs");
        // Each missed binding is a failure that does not stop the loop, so one run reports the
        // gaps of all 17 languages.
        for (const std::wstring& miss : TakeBindingMisses()) ADD_FAILURE() << WideToAnsi(miss);
        EXPECT_NE(L"", Text(L"AboutUs_contactWay_Text"));
    }
}

// The manual check asks on its own thread; the prompt opens on the main window's thread, owned by that
// window and in front of it. The button comes back once the prompt closes, and the page released while a
// prompt is open closes it, so nothing touches the page or the window after.
TEST_F(AboutAndHelp, TheManualCheckOpensThePromptInFrontOfTheMainWindowAndGivesTheButtonBack)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Ready());
    HttpReply answer;
    answer.body =
        "{\"app_version\":\"1.0.10\",\"app_download_url\":\"" + server.Url("/Presenter.zip") + "\"}";
    server.Route("/MPAPI/System/CheckUpdate", answer);
    // The address is a format whose %s takes the version. The route above names the path alone,
    // without the query.
    CPresenterConfig::GetInstance()->SetCheckUpdateUrl(server.WideUrl(
        "/MPAPI/System/"
        "CheckUpdate?app_version=%s&app_help_version=0&app_sys_type=0&oem_type=7&oem_sub_type=3"));
    // 1.0.9 against the offered 1.0.10 needs the parts compared as numbers: in text order 1.0.10
    // comes before 1.0.9 and would pass for older.
    ASSERT_TRUE(WriteBytes(AboutSetupVersionPath(), "1.0.9\r\n"));
    Click(L"Bnt_AboutUs");
    Control(L"AboutUs_Ver_Update_Bnt1")->SetVisible(true);
    // Taken before the first check, so the comparison at the end counts only threads this test
    // failed to stop.
    const int notStopped = KMBThread::NotStoppedCount();
    const RECT button = PosOf(L"AboutUs_Ver_Update_Bnt1");
    const LPARAM onButton = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    // A local copy, so the watching threads use the handle without reaching into the fixture.
    const HWND main = window;

    // Looks from outside the window's thread, whose modal loop runs the prompt meanwhile, then acts.
    struct Seen {
        HWND owner = nullptr;
        DWORD thread = 0;
        bool inFront = false;
    };
    // Starts a thread that waits for the prompt, records what it sees and then calls act once. The
    // action is copied into the thread, but seen is only a pointer, so the Seen must outlive the
    // join.
    auto watch = [main](Seen* seen, const std::function<void(HWND prompt)>& act) {
        return std::thread([main, seen, act] {
            // At least 20 seconds of tries. If no prompt comes, the thread ends with owner still
            // null and the checks fail instead of the join hanging.
            for (int i = 0; i < 20000; ++i) {
                HWND prompt = FindWindowW(L"UpdataVersion_UI", nullptr);
                // A disabled main window shows that the prompt is already modal; a visible prompt
                // alone could still be on its way there.
                if (prompt && IsWindowVisible(prompt) && !IsWindowEnabled(main)) {
                    seen->owner = GetWindow(prompt, GW_OWNER);
                    seen->thread = GetWindowThreadProcessId(prompt, nullptr);
                    // Walks the top-level windows from the front down to the main window. Meeting
                    // the prompt on the way means it lies in front.
                    for (HWND w = GetTopWindow(nullptr); w && w != main; w = GetWindow(w, GW_HWNDNEXT))
                        if (w == prompt) seen->inFront = true;
                    act(prompt);
                    return;
                }
                Sleep(1);
            }
        });
    };

    Seen first;
    std::thread user = watch(&first, [main, onButton](HWND prompt) {
        // A second click on the page's button while the prompt is open starts nothing.
        PostMessageW(main, WM_MOUSEMOVE, 0, onButton);
        PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, onButton);
        PostMessageW(main, WM_LBUTTONUP, 0, onButton);
        // Posted after the mouse messages to the same thread's queue, so the second click is
        // handled while the prompt is still open.
        PostMessageW(prompt, WM_CLOSE, 0, 0);
    });
    Click(L"AboutUs_Ver_Update_Bnt1");
    // Pumping lets the prompt open and run on this thread. Joining the watcher before this would
    // block the very thread it waits on.
    EXPECT_TRUE(PumpUntil([&] { return Control(L"AboutUs_Ver_Update_Bnt1")->IsEnabled(); }, 20000));
    user.join();
    EXPECT_EQ(window, first.owner);
    EXPECT_EQ(GetCurrentThreadId(), first.thread) << "the prompt was not made on the main window's thread";
    EXPECT_TRUE(first.inFront) << "the prompt lies behind the main window";
    EXPECT_EQ(nullptr, FindWindowW(L"UpdataVersion_UI", nullptr));
    // One request in all: the click made during the prompt sent no second one.
    EXPECT_EQ(1u, server.Targets().size());

    // The pages released while the prompt is open (as the program's exit would): it closes.
    Seen second;
    const DuiLib::CWindowLink link = Pages() ? GetMainPaintManager()->GetLink() : DuiLib::CWindowLink();
    CMainPages* pages = Pages();
    // The release is posted through the window's link, not called on the watching thread. The link
    // and the pages pointer are fetched beforehand, on the test's own thread.
    std::thread exit = watch(&second, [link, pages](HWND) { link.Post([pages] { pages->Release(); }); });
    Click(L"AboutUs_Ver_Update_Bnt1");
    // Both halves matter: before the prompt opens no such window exists either, so the second half
    // alone would end the wait at once.
    EXPECT_TRUE(PumpUntil(
        [&] { return second.owner != nullptr && !FindWindowW(L"UpdataVersion_UI", nullptr); }, 20000));
    exit.join();
    EXPECT_EQ(window, second.owner);
    CloseWindow();
    EXPECT_EQ(nullptr, FindWindowW(L"UpdataVersion_UI", nullptr));
    EXPECT_EQ(notStopped, KMBThread::NotStoppedCount());
    // Gives messages still queued a chance to run, so a late touch of the released page would show
    // up here.
    PumpFor(50);
}

TEST_F(AboutAndHelp, TheHelpPageSwitchesSegmentsForEveryDeviceKindAndLeavingItClearsTheFlag)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        // The hook is a function that returns the function giving the kind; both hold their own
        // copy of it. It is set before Load, and the window opens after that, so the pages start
        // with this kind.
        CPresenterConfig::SetServiceHook([kind] { return [kind] { return kind; }; });
        config->Load();
        OpenWindow();
        ShowHelpTab();
        EXPECT_EQ(4, config->GetCurrentPage());
        // The key actions the flag holds back are the presenter's.
        EXPECT_EQ(kind == 0, config->IsHelpPageShown());
        EXPECT_TRUE(Control(L"Help_Container_Presenter")->IsVisible());
        EXPECT_FALSE(Control(L"Help_Image")->IsVisible());
        EXPECT_EQ(L"Page up", Text(L"Help_Up_Title"));
        // One control carries both subtitles, joined by a line break.
        EXPECT_EQ(CLanguageConfig::GetString("help", "help_for_presenter_switch_sub_title1") + L"\n" +
                      CLanguageConfig::GetString("help", "help_for_presenter_switch_sub_title2"),
                  Text(L"Help_Switch_subTitle1"));
        EXPECT_EQ(L"USB-C receiver", Text(L"Help_Type-C_Title"));

        Click(L"Help_Segment_Button");
        EXPECT_FALSE(Control(L"Help_Container_Presenter")->IsVisible());
        EXPECT_TRUE(Control(L"Help_Image")->IsVisible());
        EXPECT_EQ(L"file='help\\help_image.png'", std::wstring(Control(L"Help_Image")->GetBkImage().c_str()));
        // The picture's name tells which half is highlighted: left for the remote's picture, right
        // for the presenter's texts.
        EXPECT_NE(std::wstring::npos, NormalImage(L"Help_Segment_Button").find(L"help_segment_left.png"));
        Click(L"Help_Segment_Button");
        EXPECT_TRUE(Control(L"Help_Container_Presenter")->IsVisible());
        EXPECT_FALSE(Control(L"Help_Image")->IsVisible());
        EXPECT_NE(std::wstring::npos, NormalImage(L"Help_Segment_Button").find(L"help_segment_right.png"));

        Click(L"Bnt_AboutUs");
        EXPECT_FALSE(config->IsHelpPageShown());
        // Leaving has to hide the whole help container and the picture, whichever segment was
        // shown.
        EXPECT_FALSE(Control(L"Help_Container")->IsVisible());
        EXPECT_FALSE(Control(L"Help_Image")->IsVisible());
    }
}

TEST_F(AboutAndHelp, RestoredSettingsClearTheHelpStateAndMarkIt)
{
    CPresenterHelp* help = CPresenterHelp::GetInstance();
    ASSERT_NE(nullptr, help);
    // Cleared first, so a true flag at the end can only come from the restore message.
    help->SetFlag(false);
    ShowHelpTab();
    SendMessageW(window, WM_ON_SETTINGS_RESTORED, 0, 0);
    Settle();
    EXPECT_TRUE(help->GetFlag());
}

TEST_F(AboutAndHelp, HelpControlsTheSkinLacksAreSkipped)
{
    auto* presenter = static_cast<DuiLib::CContainerUI*>(Control(L"Help_Container_Presenter"));
    auto* page = static_cast<DuiLib::CContainerUI*>(Control(L"HelpPage"));
    // Once removed, these two names can no longer be looked up, so the checks below use other
    // controls.
    ASSERT_TRUE(presenter->Remove(Control(L"Help_Up_Title")));
    ASSERT_TRUE(page->Remove(Control(L"Help_Image")));
    ShowHelpTab();
    Click(L"Help_Segment_Button");
    EXPECT_FALSE(Control(L"Help_Container_Presenter")->IsVisible());
    Click(L"Help_Segment_Button");
    EXPECT_TRUE(Control(L"Help_Container_Presenter")->IsVisible());
    // A later title still has its text, so the missing one was skipped and did not end the
    // filling.
    EXPECT_EQ(L"Page down", Text(L"Help_Down_Title"));
}

// The segment pictures are named from the program folder: a file dialog that moved the current folder
// leaves them in place.
TEST_F(AboutAndHelp, HelpScreenshotsAndSegmentPicturesWithTheCurrentFolderMoved)
{
    ShowHelpTab();
    Shoot(L"help_page_presenter");
    const RECT segment = PosOf(L"Help_Segment_Button");
    const int middle = (segment.top + segment.bottom) / 2;
    // A quarter of the width in from either edge is the centre of that half: on a button 80 wide,
    // 20 from each side.
    const int quarter = (segment.right - segment.left) / 4;
    EXPECT_TRUE(Is(kHelpAccent, segment.right - quarter, middle));
    EXPECT_TRUE(Is(kHelpBody, segment.left + quarter, middle));

    const std::wstring resources = DuiLib::CPaintManagerUI::GetResourceFolder();
    // The folder is set by the path just read before the current folder moves, since the plain
    // ImgRes would be looked for in the temporary folder.
    DuiLib::CPaintManagerUI::SetResourcePath(resources.c_str());
    TempFolder elsewhere;
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.wstring().c_str()));
    // Leaving and returning makes the page set its pictures again, now with the current folder
    // elsewhere.
    Click(L"Bnt_AboutUs");
    ShowHelpTab();
    Shoot(L"help_page_moved");
    EXPECT_TRUE(Is(kHelpAccent, segment.right - quarter, middle));
    Click(L"Help_Segment_Button");
    Shoot(L"help_page_moved_segment");
    EXPECT_TRUE(Is(kHelpAccent, segment.left + quarter, middle));
    EXPECT_TRUE(Is(kHelpBody, segment.right - quarter, middle));
    Click(L"Help_Segment_Button");
    // Put back before the temporary folder goes out of scope, as Windows does not remove a folder
    // that is a process's current one.
    SetCurrentDirectoryW(previous);
    DuiLib::CPaintManagerUI::SetResourcePath(L"ImgRes");
    // The language file is named from the current folder: the pages shown meanwhile missed their lists.
    TakeBindingMisses();

    // The click before the folder was restored had returned to the presenter's texts, so this one
    // shows the picture.
    Click(L"Help_Segment_Button");
    Shoot(L"help_page_picture");
    // The Do key of the pictured remote, and its body below.
    const RECT picture = PosOf(L"Help_Image");
    // Both points are fixed offsets in the picture, so they hold only while it keeps its size and
    // layout.
    EXPECT_TRUE(Is(kHelpAccent, picture.left + 160, picture.top + 215));
    EXPECT_TRUE(Is(kHelpBody, picture.left + 160, picture.top + 350));
}

// A program folder whose name holds an apostrophe (and an equals sign) still shows the segment pictures.
TEST_F(AboutAndHelp, SegmentPicturesShowFromAFolderWithAnApostropheInItsName)
{
    TempFolder place;
    // Pictures are named in the form file='path', where an apostrophe in the path could end the
    // value early and an equals sign could pass for the one after a name.
    const std::wstring program = place.wstring(L"Team's tools=1");
    ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
    // Zero means the archive was unpacked. The skin's own files are used, so the colours checked
    // below are the real ones.
    ASSERT_EQ(0, UnzipToFolder(ImgResZipPath().c_str(), WideToAnsi(program).c_str()));
    DuiLib::CPaintManagerUI::SetResourcePath((program + L"\\ImgRes").c_str());
    ShowHelpTab();
    Shoot(L"help_page_apostrophe");
    const RECT segment = PosOf(L"Help_Segment_Button");
    const int middle = (segment.top + segment.bottom) / 2;
    const int quarter = (segment.right - segment.left) / 4;
    EXPECT_TRUE(Is(kHelpAccent, segment.right - quarter, middle));
    EXPECT_TRUE(Is(kHelpBody, segment.left + quarter, middle));
    // The other segment has its own picture file, so its path is tried as well.
    Click(L"Help_Segment_Button");
    Shoot(L"help_page_apostrophe_segment");
    EXPECT_TRUE(Is(kHelpAccent, segment.left + quarter, middle));
    EXPECT_TRUE(Is(kHelpBody, segment.right - quarter, middle));
    Click(L"Help_Segment_Button");
    // The window closes before the resource path changes back, so no page is open across the
    // switch.
    CloseWindow();
    DuiLib::CPaintManagerUI::SetResourcePath(L"ImgRes");
}

}  // namespace
