/*
 * Feeds key reports of a presenter or a wireless mouse to CPresenterService and checks which
 * actions, key records and function calls come out. A press is one or more reports with a key
 * value, a report of 0 is the release, and held time is measured on the fake clock. Custom
 * actions, hook calls and motion are read straight after the report, but key records and run
 * commands are handled later, so the tests call Drain or DrainRunCommands before they read what
 * those change. The number passed to Drain is itself an expectation: how many key records the
 * reports since the last Drain must have left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/KMBProtocol.h"
#include "testing/FakeClock.h"
#include "windows/app/functions/CPresenterService.h"
#include "windows/app/functions/PresentationControl.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/FunctionTestSupport.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/util/MonitorUtils.h"

namespace {

// The key state machine over a real function manager with fake functions, on the fake clock. Run
// commands are counted instead of acting on other programs; a desktop command marks the end of a batch.
class PresenterServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes in before the service is built, because the service counts some intervals
        // from its own construction, here at 1000 ms.
        clock.Install();
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        CPresenterConfig* config = CPresenterConfig::GetInstance();
        // Slots 0 to 4 are in use and slot 5 is not. The settings object is shared by the whole
        // process, so the selection is written anew here and does not depend on what an earlier
        // test left.
        for (int i = 0; i < 6; ++i) {
            config->SetSelValueAt(i, static_cast<char>('1' + i));
            config->SetIsUsedAt(i, i < 5 ? '1' : '0');
        }
        config->SetDialogOpen(false);
        config->SetCustomActionDone(false);
        config->SetPPTActionDone(false);
        SetDisplayOnTopFlag(0);
        RunCommands commands;
        commands.mirrorScreen = [this] { mirror.fetch_add(1); };
        commands.pptFullScreen = [this] { ppt.fetch_add(1); };
        commands.gotoDesktop = [this] { marks.fetch_add(1); };
        rig = std::make_unique<ManagerRig>(commands);
        service = std::make_unique<CPresenterService>();
        service->Bind(rig->mgr.get(), &rig->device);
    }
    void TearDown() override
    {
        // The service goes first: it holds the pointers to the rig's manager and device that Bind
        // gave it.
        service.reset();
        rig.reset();
        ResetDisplayMonitors();
        CPresenterConfig::GetInstance()->SetDialogOpen(false);
        CPresenterConfig::GetInstance()->SetCustomActionDone(false);
    }

    // Key values combine by addition: 1 is page up, 2 page down, 4 Do and 8 Fun, so 5 is Do with
    // page up and 12 is Fun with Do. 0 means that no key is down.
    void Presenter(int key, int dx = 0, int dy = 0) { service->DealWithPresenterKeyValue(key, dx, dy); }
    // A mouse report has two key values. The first uses the presenter's numbering (2 page down, 8
    // Fun), the second holds the mouse's other keys; the press is over when both are 0.
    void Mouse(int key, int mouseKey, int dx = 0, int dy = 0)
    {
        service->DealWithMouseKeyValue(key, mouseKey, dx, dy);
    }
    // Every run command queued so far has run.
    void DrainRunCommands()
    {
        // The target is taken before the push, so a mark that runs at once is still seen. This
        // works because run commands are carried out in the order they were queued: once the mark
        // has counted, those before it have too.
        const int mark = marks.load() + 1;
        rig->mgr->PushCmd(KMB_PRESENTER, CMD_GOTO_DESKTOP);
        ASSERT_TRUE(Eventually([&] { return marks.load() == mark; }));
    }

    // The clock starts at 1000, not 0, so that the mirror key's 1000 ms wait is already over at a
    // test's first report.
    FakeClock clock{FakeClock::Mode::Blocking, 1000};
    InstalledSeams seams;
    // Atomic because the run commands may add to these while the test thread is polling.
    std::atomic<int> mirror{0};
    std::atomic<int> ppt{0};
    std::atomic<int> marks{0};
    std::unique_ptr<ManagerRig> rig;
    std::unique_ptr<CPresenterService> service;
};

TEST_F(PresenterServiceTest, DoHeldThreeSecondsPlaysOnceAndStopsOnRelease)
{
    rig->mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    // Seven reports, at 0, 500 and so on up to 3000 ms, must leave a single record: repeats of a
    // held Do do not play again.
    for (int t = 0; t <= 3000; t += 500) {
        Presenter(4);
        clock.Advance(500);
    }
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(1, rig->searchlight->shows.load());
    EXPECT_EQ(1, rig->device.GetMouseMode());
    Presenter(0);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(1, rig->searchlight->hides.load());
    // The release is an unforced stop, which a function may refuse; the right key of the mouse
    // forces it.
    EXPECT_EQ(0, rig->searchlight->forcedHides.load());
    EXPECT_EQ(0, rig->device.GetMouseMode());
    EXPECT_EQ(1, rig->device.GetHeartBan());
}

TEST_F(PresenterServiceTest, PageUpHeldStartsTheShowFrom1001Ms)
{
    // The hold is counted from the report at 0 and must exceed 1000 ms. The report at 1000 does
    // nothing, while those at 1001, 1200 and 1500 each start the show, which gives the 3 expected
    // below.
    const int times[] = {0, 500, 1000, 1001, 1200, 1500};
    int now = 0;
    for (int t : times) {
        clock.Advance(static_cast<uint64_t>(t - now));
        now = t;
        Presenter(1);
    }
    DrainRunCommands();
    EXPECT_EQ(3, ppt.load());
    Presenter(0);
    ASSERT_TRUE(rig->Drain(1)) << "one key record for the press, none for its release";
}

// A key whose record asks for it takes the blank screen away before its command runs; a record that
// does not ask leaves the blank screen up.
TEST_F(PresenterServiceTest, KeysAskingForItHideTheBlankScreen)
{
    // The count of hides is not reset in this test, so the three steps expect running totals of 1,
    // 1 and 2.
    Presenter(1);
    Presenter(0);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(1, seams.actions.blankHides.load()) << "page up";

    service->PushKeyCmd(CMD_KEY_MSM, KMB_PRESENTER, 1, 0, 1, KMB_MOUSE_MODE_UNCHANGED,
                        KMB_KEY_HIDE_MAIN_WINDOW | KMB_KEY_SHOW_TOOL_TIP, 0, 0, 0);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(1, seams.actions.blankHides.load()) << "a record without the flag";

    service->PushKeyCmd(CMD_KEY_MSM, KMB_PRESENTER, 1, 0, 1, KMB_MOUSE_MODE_UNCHANGED,
                        KMB_KEY_HIDE_BLANK_SCREEN, 0, 0, 0);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(2, seams.actions.blankHides.load()) << "the flag alone";
}

TEST_F(PresenterServiceTest, PageDownHeldRunsTheCustomActionAfter1000Ms)
{
    struct Case {
        const char* name;
        bool dialogOpen;
        uint8_t onTop;
        int records;
        int actions;
    };
    // Reports come at 0, 1000, 1001 and 1500 ms, and only the last two are past the limit, hence 2
    // actions. An open dialog suppresses the key record as well as the actions, unless the
    // display-on-top flag is set.
    const Case cases[] = {
        {"main window hidden", false, 0, 1, 2},
        {"modal dialog open", true, 0, 0, 0},
        {"modal dialog open after the display-on-top action", true, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPresenterConfig::GetInstance()->SetDialogOpen(c.dialogOpen);
        seams.actions.presenterActions = 0;
        const int times[] = {0, 1000, 1001, 1500};
        int now = 0;
        for (int t : times) {
            clock.Advance(static_cast<uint64_t>(t - now));
            now = t;
            // Set again before each report, so that every report of the case sees the same flag
            // whatever the one before did to it.
            SetDisplayOnTopFlag(c.onTop);
            Presenter(2);
        }
        EXPECT_EQ(c.actions, seams.actions.presenterActions.load());
        Presenter(0);
        EXPECT_EQ(0, GetDisplayOnTopFlag()) << "the release clears the flag";
        ASSERT_TRUE(rig->Drain(c.records));
        clock.Advance(3000);
    }
}

TEST_F(PresenterServiceTest, SizeStepsAreAtLeast50MsApart)
{
    struct Case {
        int key;
        int gapMs;
        int steps;
    };
    // The limit is inclusive: a second report 50 ms after the first takes a step, one after 30 ms
    // does not. Each step leaves one record and the release leaves none, so the number of steps is
    // also the number to drain.
    const Case cases[] = {{5, 30, 1}, {5, 60, 2}, {5, 50, 2}, {6, 30, 1}, {6, 60, 2}};
    rig->mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " gap " << c.gapMs);
        const int before = c.key == 5 ? rig->searchlight->ups.load() : rig->searchlight->downs.load();
        Presenter(c.key);
        clock.Advance(static_cast<uint64_t>(c.gapMs));
        Presenter(c.key);
        Presenter(0);
        ASSERT_TRUE(rig->Drain(c.steps));
        const int after = c.key == 5 ? rig->searchlight->ups.load() : rig->searchlight->downs.load();
        EXPECT_EQ(c.steps, after - before);
        // Keeps the next case's first report clear of the 50 ms limit, since all cases share one
        // service.
        clock.Advance(1000);
    }
}

TEST_F(PresenterServiceTest, FunWithDoOnlyHoldsTheFunKeyUntilRelease)
{
    rig->mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    Presenter(12);
    Presenter(8);
    // Going from 12 to 8 lets go of Do but not of Fun, so it is still the same press and must not
    // switch the function.
    Presenter(12);
    ASSERT_TRUE(rig->Drain(0));
    EXPECT_EQ(KMB_FUNCTION_SEARCHLIGHT, rig->mgr->GetSwitchFunction());
    EXPECT_EQ(0, rig->searchlight->shows.load());

    Presenter(0);
    Presenter(8);
    // The second report of the same press adds nothing: one record, and one switch from the
    // searchlight to the laser.
    Presenter(8);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(KMB_FUNCTION_LASER, rig->mgr->GetSwitchFunction());
}

TEST_F(PresenterServiceTest, FunAndUpTellsTheHookOncePerPress)
{
    Presenter(9);
    Presenter(9);
    // Changing from 9 to 10 without a release stays within the press and does not call the hook
    // again.
    Presenter(10);
    EXPECT_EQ(1, seams.actions.funUpHooks.load());
    Presenter(0);
    Presenter(9);
    EXPECT_EQ(2, seams.actions.funUpHooks.load());
    ASSERT_TRUE(rig->Drain(0));
}

TEST_F(PresenterServiceTest, ReleasingDoKeepsTheAnnotationShown)
{
    rig->mgr->SetSwitchFunction(KMB_FUNCTION_POSTIL);
    Presenter(4);
    Presenter(0);
    // One record covers both reports: for the annotation, letting go of Do queues no stop, unlike
    // the searchlight.
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_TRUE(rig->postil->IsShow());
    EXPECT_EQ(0, rig->postil->hides.load());
    EXPECT_EQ(0, rig->device.GetHeartBan());
}

TEST_F(PresenterServiceTest, ReleaseActivatesTheForegroundWindowAtMostEvery2Seconds)
{
    LogLines log;
    ASSERT_TRUE(log.Take().empty());
    int activations = 0;
    auto countActivations = [&] {
        // Take hands over only the lines logged since the last call, so the activations are added
        // up across the rounds.
        for (const std::string& line : log.Take())
            activations += line == "CPresenterService::DealDoKeyOpen begin";
    };
    // Since construction 2500 ms, then 1500 ms after that activation, then 2100 ms.
    const int gaps[] = {2500, 1500, 2100};
    // The releases fall at 3500, 5000 and 7100 ms. The first is 2500 ms after construction and
    // activates, the second is only 1500 ms later and does not. The third is 2100 ms after the
    // second and 3600 ms after the activation, so it passes whichever of the two the interval is
    // counted from.
    const int expected[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
        Presenter(8);
        clock.Advance(static_cast<uint64_t>(gaps[i]));
        Presenter(0);
        ASSERT_TRUE(rig->Drain(1));
        countActivations();
        EXPECT_EQ(expected[i], activations) << "after gap " << gaps[i];
    }
}

TEST_F(PresenterServiceTest, PageDownMotionMovesTheCursorOnlyAfterACustomAction)
{
    seams.cursor.SetPos(500, 500);
    Presenter(2, 5, -5);
    EXPECT_EQ(500, seams.cursor.Pos().x);
    CPresenterConfig::GetInstance()->SetCustomActionDone(true);
    // Same press and same motion as before; only the flag differs, and now the offset (5, -5) is
    // added to (500, 500).
    Presenter(2, 5, -5);
    EXPECT_EQ(505, seams.cursor.Pos().x);
    EXPECT_EQ(495, seams.cursor.Pos().y);
    Presenter(0);
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsCustomActionDone());
    ASSERT_TRUE(rig->Drain(1));
}

// Wireless mouse

class MouseServiceTest : public PresenterServiceTest {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the rig whose device is changed here.
        PresenterServiceTest::SetUp();
        rig->device.SetDevType(KMB_WIRLESS_MOUSE);
    }
};

TEST_F(MouseServiceTest, MirrorKeyActsOncePerPressAndNotWithin1000Ms)
{
    Mouse(0, 32);  // 1000 ms after start: acts
    clock.Advance(500);
    Mouse(0, 32);  // ignored
    clock.Advance(500);
    Mouse(0, 32);  // held: no second command
    Mouse(0, 0);
    clock.Advance(500);
    // The reports fall at 1000, 1500, 2000, 2500 and 3000 ms. Reports during the press restart the
    // wait, so 2500 is too early after 2000. The ignored report at 2500 does not restart it, so
    // 3000 is exactly 1000 ms after 2000 and acts.
    Mouse(0, 32);  // 500 ms after the last report of the press: ignored
    clock.Advance(500);
    Mouse(0, 32);  // acts
    DrainRunCommands();
    EXPECT_EQ(2, mirror.load());
    ASSERT_TRUE(rig->Drain(2));
}

TEST_F(MouseServiceTest, MirrorKeyIsIgnoredWhileFunIsHeld)
{
    Mouse(8, 0);
    Mouse(8, 32);
    // Fun is no longer reported here, but no full release came in between, so it still counts as
    // held.
    Mouse(0, 32);
    DrainRunCommands();
    EXPECT_EQ(0, mirror.load());
    ASSERT_TRUE(rig->Drain(1));
}

TEST_F(MouseServiceTest, CustomKeysActOncePerPress)
{
    struct Case {
        int key;
        int mouseKey;
    };
    // No time passes between reports or cases: it is the release, not a delay, that lets a custom
    // key act again.
    const Case cases[] = {{0, 16}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouseKey);
        seams.actions.mouseActions = 0;
        Mouse(c.key, c.mouseKey);
        Mouse(c.key, c.mouseKey);
        Mouse(c.key, c.mouseKey);
        EXPECT_EQ(1, seams.actions.mouseActions.load());
        Mouse(0, 0);
        ASSERT_TRUE(rig->Drain(1));
    }
    EXPECT_EQ(0, seams.actions.presenterActions.load());
}

// Bound to the blank screen, the custom key's own record leaves the cover alone: the action has just
// shown it. Bound to anything else, the record hides a cover as every key does.
TEST_F(MouseServiceTest, TheBlankScreenActionIsNotUndoneByItsOwnRecord)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // The binding lives in the shared settings and TearDown does not restore it, so the test puts
    // it back itself.
    const int saved = config->GetCustomKey(1);
    struct Case {
        int action;
        int hides;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.action);
        config->SetCustomKey(c.action, false, 1);
        seams.actions.blankHides = 0;
        seams.actions.mouseActions = 0;
        Mouse(0, 16);
        Mouse(0, 0);
        ASSERT_TRUE(rig->Drain(1));
        EXPECT_EQ(1, seams.actions.mouseActions.load());
        EXPECT_EQ(c.hides, seams.actions.blankHides.load());
    }
    config->SetCustomKey(saved, false, 1);
}

TEST_F(MouseServiceTest, PageDownWithTheWheelIsIgnoredWithItsMotion)
{
    rig->mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    // Starts the searchlight, so that the motion below would have something to move if it were not
    // ignored.
    Mouse(0, 8);
    ASSERT_TRUE(rig->Drain(1));
    Mouse(2, 64, 10, 10);
    Mouse(2, 128, 10, 10);
    EXPECT_EQ(0, seams.actions.mouseActions.load());
    EXPECT_EQ(0, rig->searchlight->moves.load());
    ASSERT_TRUE(rig->Drain(0));
}

TEST_F(MouseServiceTest, RightKeyStopsOnEveryReportUnlessFunIsHeld)
{
    rig->mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    Mouse(0, 1);
    // Unlike the other mouse keys, a repeated report of the right key counts again: two reports,
    // two records, two forced stops.
    Mouse(0, 1);
    ASSERT_TRUE(rig->Drain(2));
    EXPECT_EQ(2, rig->searchlight->forcedHides.load());
    Mouse(8, 0);
    Mouse(0, 1);
    ASSERT_TRUE(rig->Drain(1)) << "only the Fun key's record";
}

TEST_F(MouseServiceTest, AccessoryKeyShowsAndItsMotionDraws)
{
    rig->mgr->SetSwitchFunction(KMB_FUNCTION_POSTIL);
    Mouse(0, 8);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(1, rig->postil->shows.load());
    EXPECT_EQ(1, rig->device.GetMouseMode());
    // Motion leaves no key record, so the moves are checked without a Drain. With the key down the
    // annotation draws; after the release the same motion only moves it.
    Mouse(0, 8, 3, 3);
    EXPECT_EQ(1, rig->postil->moves.load());
    Mouse(0, 0, 3, 3);
    EXPECT_EQ(1, rig->postil->movesNoDraw.load());
    ASSERT_TRUE(rig->Drain(0)) << "no stop for the annotation";
}

TEST_F(MouseServiceTest, FastKeyShowsTheScreenshotOncePerPress)
{
    rig->mgr->SetSwitchFunction(KMB_FUNCTION_LASER);
    Mouse(0, 4);
    Mouse(0, 4);
    Mouse(0, 0);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(1, rig->screenshot->shows.load());
    // The fast key plays the screenshot whatever function is selected; the laser chosen above
    // stays untouched.
    EXPECT_EQ(0, rig->laser->shows.load());
}

}  // namespace
