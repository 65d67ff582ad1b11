/*
 * Checks how the function manager turns key records and motion into calls on the presenter
 * functions, and what it does to the mouse mode, the heart ban and the cursor on the way. Records
 * are pushed into the manager's queue and take effect later, so a test waits with Drain or
 * Eventually before it reads a result. Move acts within the call, and its effect is read straight
 * after. The fakes count the calls they get, while the device and cursor state show the side
 * effects. The choice of the next function is a static calculation and is tested from a table
 * without a manager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/KMBProtocol.h"
#include "windows/app/functions/FunctionMgr.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/FunctionTestSupport.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/device/DeviceMgr.h"

namespace {

struct NextCase {
    const char* order;
    const char* enable;
    int current;
    int next;
};

TEST(FunctionMgrNext, FunKeyTable)
{
    // The search starts behind the current function's place in the order and wraps round, coming
    // back to the current one last. A disabled current function still marks the starting place:
    // from 6 in 231456 the search wraps to 2. When nothing else fits, the answer is the current
    // function itself.
    const NextCase cases[] = {
        {"231456", "111110", 2, 3}, {"231456", "111110", 5, 2},  // 6 is disabled: wraps to the front
        {"231456", "111110", 6, 2}, {"123456", "111110", 1, 2},
        {"123456", "111111", 6, 1}, {"123456", "010000", 2, 2},  // only the current one enabled: it stays
        {"123456", "000000", 3, 3},                              // nothing enabled
        {"123456", "001000", 0, 3},                              // no current function: the first enabled one
        {"12345", "111110", 6, 6},                               // the current one is not in the order
    };
    for (const NextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " " << c.enable << " from " << c.current);
        // The buffer has one byte more than strncpy may fill, and it starts zeroed, so a six-digit
        // order still ends in a terminator. The five-digit order is padded with zeros.
        char order[7] = {};
        strncpy(order, c.order, 6);
        EXPECT_EQ(c.next, FunctionMgr::NextFunction(c.current, order, c.enable));
    }
}

// A manager over fake functions on two monitors side by side; the second one is the function screen.
class FunctionMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The monitors are replaced before the manager is built, so its starting screen and cursor
        // point come from this layout and not from the real display.
        SetDisplayMonitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 720}});
        CPresenterConfig* config = CPresenterConfig::GetInstance();
        // The order is 1 to 6 with the sixth switched off. The settings object is shared by the
        // whole process, so each test writes the full order again and does not rely on what an
        // earlier one left.
        for (int i = 0; i < 6; ++i) {
            config->SetSelValueAt(i, static_cast<char>('1' + i));
            config->SetIsUsedAt(i, i < 5 ? '1' : '0');
        }
        rig = std::make_unique<ManagerRig>();
        // These are plain pointers into what the rig holds. They are good only until TearDown
        // resets the rig.
        mgr = rig->mgr.get();
        searchlight = rig->searchlight;
        laser = rig->laser;
        magnify = rig->magnify;
        postil = rig->postil;
        screenshot = rig->screenshot;
    }
    void TearDown() override
    {
        // The manager goes first, while the test's monitors are still in place.
        rig.reset();
        ResetDisplayMonitors();
    }

    // A key record as the key state machine builds it.
    void Push(int cmdId, int devType, int key, int kind, int conditional, int mouseMode, int stopCurrent = 0,
              int setDoDirection = 0)
    {
        // Each push gets a record of its own, because several may wait in the queue at once. The
        // pointer is handed over with the push and not used here again.
        auto* info = new KeyCmdInfo;
        info->key = key;
        info->kind = kind;
        info->conditional = static_cast<uint8_t>(conditional);
        info->mouseMode = mouseMode;
        info->stopCurrent = stopCurrent;
        info->setDoDirection = setDoDirection;
        mgr->PushPlayOrStopCmd(cmdId, devType, info);
    }

    // Declared ahead of the rig, so the replaced cursor is in force before a manager exists and
    // until after it is gone.
    InstalledSeams seams;
    std::unique_ptr<ManagerRig> rig;
    FunctionMgr* mgr = nullptr;
    FakeFunction* searchlight = nullptr;
    FakeFunction* laser = nullptr;
    FakeFunction* magnify = nullptr;
    FakeFunction* postil = nullptr;
    FakeFunction* screenshot = nullptr;
};

TEST_F(FunctionMgrTest, StartsOnTheMouseFunctionAtTheCentreOfTheLastMonitor)
{
    EXPECT_EQ(KMB_FUNCTION_MOUSE, mgr->GetSwitchFunction());
    EXPECT_EQ(KMB_SHOWING_NONE, mgr->GetShowing());
    // The monitor was given as position and size, while this rectangle holds edges: right is 1920
    // + 1280 = 3200. The centre is then 1920 + 640 = 2560 across and 360 down.
    const RECT screen = mgr->GetScreenRect();
    EXPECT_EQ(1920, screen.left);
    EXPECT_EQ(0, screen.top);
    EXPECT_EQ(3200, screen.right);
    EXPECT_EQ(720, screen.bottom);
    EXPECT_EQ(2560, mgr->GetCursorPoint().x);
    EXPECT_EQ(360, mgr->GetCursorPoint().y);

    mgr->CreateFunctions();
    for (FakeFunction* f : {searchlight, laser, magnify, postil, screenshot}) EXPECT_EQ(1, f->created.load());
}

TEST_F(FunctionMgrTest, MotionStopsAtTheEdgeOfTheFunctionScreen)
{
    struct Case {
        int dx, dy, x, y;
    };
    // The cases build on one another, each starting where the last one stopped. From (2560, 360)
    // the first is held at (3200, 0), the second at (1920, 720). The third moves 10 right to 1930,
    // while 720 + 20 is held at 720. The right and bottom edges themselves can be reached.
    const Case cases[] = {{5000, -5000, 3200, 0}, {-5000, 5000, 1920, 720}, {10, 20, 1930, 720}};
    mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
    ASSERT_TRUE(rig->Drain(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        mgr->Move(KMB_PRESENTER, 4, c.dx, c.dy);
        EXPECT_EQ(c.x, searchlight->LastPoint().x);
        EXPECT_EQ(c.y, searchlight->LastPoint().y);
    }
    EXPECT_EQ(3, searchlight->moves.load());

    // Motion of another device kind, and no motion at all, move nothing.
    mgr->Move(KMB_WIRLESS_MOUSE, 4, 5, 5);
    mgr->Move(KMB_PRESENTER, 4, 0, 0);
    EXPECT_EQ(3, searchlight->moves.load());
}

TEST_F(FunctionMgrTest, AnnotationDrawsOnlyWithAKeyHeld)
{
    mgr->SetSwitchFunction(KMB_FUNCTION_POSTIL);
    Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
    ASSERT_TRUE(rig->Drain(1));
    // Both moves are passed on, but to different calls: the one with key 4 counts in moves, the
    // one with key 0 in movesNoDraw.
    mgr->Move(KMB_PRESENTER, 4, 3, 3);
    mgr->Move(KMB_PRESENTER, 0, 3, 3);
    EXPECT_EQ(1, postil->moves.load());
    EXPECT_EQ(1, postil->movesNoDraw.load());
}

TEST_F(FunctionMgrTest, PlayWhileAScreenshotIsSavedIsDropped)
{
    mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    screenshot->saving = true;
    Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
    Push(CMD_KEY_MSM, KMB_PRESENTER, 0, 0, 1, KMB_MOUSE_MODE_UNCHANGED, 0, 1);
    // Both records are taken off the queue and have no effect, not even the mouse mode of 1 that
    // the play asks for.
    ASSERT_TRUE(rig->Drain(2));
    EXPECT_EQ(0, searchlight->shows.load());
    EXPECT_EQ(0, searchlight->ups.load());
    EXPECT_EQ(0, rig->device.GetMouseMode());
    EXPECT_EQ(KMB_SHOWING_NONE, mgr->GetShowing());

    screenshot->saving = false;
    Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
    ASSERT_TRUE(rig->Drain(1));
    // One show, not two: the play refused during the save was dropped and not kept for later.
    EXPECT_EQ(1, searchlight->shows.load());
}

TEST_F(FunctionMgrTest, MouseFunctionShowsNothingAndKeepsMouseModeZero)
{
    Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
    Push(CMD_STOP_FUNCTION, KMB_PRESENTER, 4, 0, 0, KMB_MOUSE_MODE_UNCHANGED);
    ASSERT_TRUE(rig->Drain(2));
    // The presenter's stop sets the heart ban even though the mouse function had nothing to hide.
    EXPECT_EQ(1, rig->device.GetHeartBan());
    EXPECT_EQ(KMB_SHOWING_NONE, mgr->GetShowing());
    EXPECT_EQ(0, rig->device.GetMouseMode());
    for (FakeFunction* f : {searchlight, laser, magnify, postil, screenshot}) EXPECT_EQ(0, f->shows.load());
    EXPECT_EQ(100, seams.cursor.Pos().x) << "the cursor is not parked for the mouse function";
}

TEST_F(FunctionMgrTest, PresenterPlayShowsParksAndSetsMouseMode)
{
    mgr->SetSwitchFunction(KMB_FUNCTION_LASER);
    Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(1, rig->device.GetMouseMode());
    EXPECT_EQ(1, laser->shows.load());
    EXPECT_EQ(KMB_SHOWING_SHOWN, mgr->GetShowing());
    // Parked at the right edge of the last monitor, half-way down.
    EXPECT_EQ(3200, seams.cursor.Pos().x);
    EXPECT_EQ(360, seams.cursor.Pos().y);
}

// The parked cursor comes back for the wireless mouse's conditional stop only.
TEST_F(FunctionMgrTest, StopRestoresTheParkedCursorOnlyWhenConditional)
{
    for (int conditional : {0, 1}) {
        SCOPED_TRACE(conditional);
        // The first pass leaves the cursor parked at (3200, 360), so it is put back to a known
        // place that differs from the parking place in both coordinates.
        seams.cursor.SetPos(100, 200);
        mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
        Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
        Push(CMD_STOP_FUNCTION, KMB_PRESENTER, 4, 0, conditional, 0);
        ASSERT_TRUE(rig->Drain(2));
        EXPECT_EQ(conditional ? 100 : 3200, seams.cursor.Pos().x);
        EXPECT_EQ(conditional ? 200 : 360, seams.cursor.Pos().y);
        EXPECT_FALSE(searchlight->IsShow());
        // The presenter's stop has set the ban to 1. Clearing it lets both passes start alike.
        rig->device.SetHeartBan(0);
    }
}

TEST_F(FunctionMgrTest, HeartBanFollowsTheStop)
{
    struct Case {
        const char* name;
        int function;
        int devType;
        bool keep;
        int heartBan;
    };
    const Case cases[] = {
        {"presenter stop of the spotlight", KMB_FUNCTION_SEARCHLIGHT, KMB_PRESENTER, false, 1},
        {"annotation stays shown", KMB_FUNCTION_POSTIL, KMB_PRESENTER, true, 0},
        {"annotation hidden", KMB_FUNCTION_POSTIL, KMB_PRESENTER, false, 1},
        {"wireless mouse stop", KMB_FUNCTION_SEARCHLIGHT, KMB_WIRLESS_MOUSE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ban starts at the opposite of the expected value, so a case passes only if the
        // manager really writes it. For the expected 0 that means clearing a ban that was set.
        const int start = c.heartBan ? 0 : 1;
        rig->device.SetHeartBan(static_cast<uint8_t>(start));
        FakeFunction* f = mgr->GetFunction(c.function) == postil ? postil : searchlight;
        f->keep = c.keep;
        mgr->SetSwitchFunction(c.function);
        Push(CMD_PLAY_FUNCTION, c.devType, 4, 0, 0, 1);
        Push(CMD_STOP_FUNCTION, c.devType, 4, 0, 0, 0);
        ASSERT_TRUE(rig->Drain(2));
        EXPECT_EQ(c.heartBan, rig->device.GetHeartBan());
        EXPECT_EQ(c.keep, f->IsShow());
        // A kept function is still shown at the end of its case. It is reset by hand so that the
        // next case starts with it hidden.
        f->keep = false;
        f->shown = false;
    }
}

TEST_F(FunctionMgrTest, WirelessMouseModeRules)
{
    mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    // With keep set, the fake stays shown after a stop that is not forced, and the steps below
    // build on that.
    searchlight->keep = true;
    // The mouse's Do with nothing shown shows nothing and sets mode 0.
    rig->device.SetMouseMode(1);
    Push(CMD_PLAY_FUNCTION, KMB_WIRLESS_MOUSE, 4, 0, 1, 0);
    ASSERT_TRUE(rig->Drain(1));
    // The mode was set to 1 beforehand, so the 0 here was written by the play and is not just the
    // initial value.
    EXPECT_EQ(0, rig->device.GetMouseMode());
    EXPECT_EQ(0, searchlight->shows.load());

    // The accessory key shows it; the release leaves it shown (keep) with mode 0.
    Push(CMD_PLAY_FUNCTION, KMB_WIRLESS_MOUSE, 0, 8, 1, 1);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(1, rig->device.GetMouseMode());
    Push(CMD_STOP_FUNCTION, KMB_WIRLESS_MOUSE, 0, 0, 1, 0);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(0, rig->device.GetMouseMode());
    EXPECT_TRUE(searchlight->IsShow());

    // Now the mouse's Do re-places the shown function and sets mode 1.
    Push(CMD_PLAY_FUNCTION, KMB_WIRLESS_MOUSE, 4, 0, 1, 0);
    ASSERT_TRUE(rig->Drain(1));
    // The record asks for mode 0, as the first one did, yet the result is 1 because the function
    // is now shown. The second show is the re-placing; the first came from the accessory key.
    EXPECT_EQ(1, rig->device.GetMouseMode());
    EXPECT_EQ(2, searchlight->shows.load());

    // The fast key shows the screenshot, which wants mode 0; motion then moves nothing.
    Push(CMD_PLAY_FUNCTION, KMB_WIRLESS_MOUSE, 0, 4, 1, 0, 1);
    ASSERT_TRUE(rig->Drain(1));
    EXPECT_EQ(0, rig->device.GetMouseMode());
    EXPECT_EQ(1, screenshot->shows.load());
    // The last argument of the push is stopCurrent, which hides the function on show by force, so
    // that keep does not hold it on the screen.
    EXPECT_EQ(1, searchlight->forcedHides.load());
    EXPECT_EQ(0, rig->device.GetHeartBan());
}

TEST_F(FunctionMgrTest, FunKeySwitchesHidesAndResizesTheNewFunction)
{
    mgr->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    searchlight->keep = true;
    Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
    Push(CMD_STOP_FUNCTION, KMB_PRESENTER, 4, 0, 0, 0);
    ASSERT_TRUE(rig->Drain(2));
    EXPECT_TRUE(searchlight->IsShow()) << "kept after an unforced stop";

    // One press of the Fun key arrives as two records. The first carries stopCurrent and the
    // second setDoDirection, which calls SetDoAndUp on the function then selected. The order
    // matters: laser, next after the searchlight in the order from SetUp, must already be selected
    // when the second record is handled.
    Push(CMD_KEY_MSM, KMB_PRESENTER, 8, 0, 1, 0, 1);
    Push(CMD_KEY_MSM, KMB_PRESENTER, 5, 0, 1, KMB_MOUSE_MODE_UNCHANGED, 0, 1);
    ASSERT_TRUE(rig->Drain(2));
    EXPECT_EQ(KMB_FUNCTION_LASER, mgr->GetSwitchFunction());
    EXPECT_EQ(1, laser->ups.load());
    EXPECT_FALSE(searchlight->IsShow()) << "the Fun key hides the kept function";
    EXPECT_EQ(2560, laser->LastPoint().x);
}

TEST_F(FunctionMgrTest, StopFunctionForcesTheHide)
{
    mgr->SetSwitchFunction(KMB_FUNCTION_MAGNIFY);
    magnify->keep = true;
    Push(CMD_PLAY_FUNCTION, KMB_PRESENTER, 4, 0, 0, 1);
    mgr->StopFunction(1);
    // StopFunction goes through the same queue as the key records, so it counts as the second
    // command and runs after the play.
    ASSERT_TRUE(rig->Drain(2));
    EXPECT_FALSE(magnify->IsShow());
    EXPECT_EQ(1, magnify->forcedHides.load());
}

// A function that asks the manager for its state from another thread while it is being called: with
// a lock of the manager held across the call this would never finish.
class ReentrantFunction final : public IPresenterFunction {
public:
    void Release() override {}
    void Create() override {}
    bool Show(POINT) override { return AskFromAnotherThread(); }
    void Move(POINT) override { AskFromAnotherThread(); }
    bool Hide(bool) override { return AskFromAnotherThread(); }
    bool IsShow() override { return false; }
    void SetDoAndUp(POINT) override { AskFromAnotherThread(); }
    void SetDoAndDown(POINT) override {}

    bool AskFromAnotherThread()
    {
        // A separate thread is needed because a recursive lock would let the calling thread in
        // again and hide the fault. The join keeps the manager's call open until the questions are
        // answered, so a lock held across it would block both threads for good.
        std::thread other([this] {
            // Each setter writes back what its getter has just returned, so the questions leave
            // the manager's state as it was.
            mgr->SetShowing(mgr->GetShowing());
            mgr->SetCursorPoint(mgr->GetCursorPoint().x, mgr->GetCursorPoint().y);
            mgr->SetSwitchFunction(mgr->GetSwitchFunction());
            mgr->RestoreCursor(KMB_FUNCTION_SEARCHLIGHT);
        });
        other.join();
        // Counted after the join, so a call is counted only once the other thread has got all its
        // answers.
        calls.fetch_add(1);
        return true;
    }

    FunctionMgr* mgr = nullptr;
    std::atomic<int> calls{0};
};

TEST(FunctionMgrLocks, NoLockIsHeldWhileAFunctionIsCalled)
{
    InstalledSeams seams;
    DeviceMgr device;
    auto owned = std::make_unique<ReentrantFunction>();
    // Ownership moves into the manager below. This pointer stays usable for as long as the manager
    // lives.
    ReentrantFunction* function = owned.get();
    PresenterFunctions functions;
    functions.searchlight = std::move(owned);
    FunctionMgr mgr(std::move(functions));
    // The function needs the manager and the manager is built from the function, so the link back
    // is set afterwards, before the first command can call it.
    function->mgr = &mgr;
    mgr.BindDeviceMgr(&device);
    mgr.SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    auto push = [&](int cmd, int setDoDirection) {
        auto* info = new KeyCmdInfo;
        info->key = 5;
        info->setDoDirection = setDoDirection;
        mgr.PushPlayOrStopCmd(cmd, KMB_PRESENTER, info);
    };
    push(CMD_PLAY_FUNCTION, 0);
    push(CMD_KEY_MSM, 1);
    // Two calls are expected: Show for the play and SetDoAndUp for the direction record.
    ASSERT_TRUE(Eventually([&] { return function->calls.load() == 2; }));
    mgr.Move(KMB_PRESENTER, 4, 1, 1);
    // No wait is needed here, since Move calls the function on the caller's own thread. The fourth
    // call below is Hide, from the queued stop.
    EXPECT_EQ(3, function->calls.load());
    push(CMD_STOP_FUNCTION, 0);
    ASSERT_TRUE(Eventually([&] { return function->calls.load() == 4; }));
}

TEST(FunctionMgrRunCommands, RunCommandsReachTheirActions)
{
    InstalledSeams seams;
    // Declared before the manager, since the actions it holds refer to these counters and may run
    // until it is destroyed.
    std::atomic<int> mirror{0}, ppt{0}, desktop{0};
    RunCommands commands;
    commands.mirrorScreen = [&] { mirror.fetch_add(1); };
    commands.pptFullScreen = [&] { ppt.fetch_add(1); };
    commands.gotoDesktop = [&] { desktop.fetch_add(1); };
    FunctionMgr mgr({}, commands);
    mgr.PushCmd(KMB_PRESENTER, CMD_PPT_FULLSCREEN);
    mgr.PushCmd(KMB_PRESENTER, CMD_PPT_FULLSCREEN);
    // No action is set for this command. The commands behind it in the queue must still run.
    mgr.PushCmd(KMB_PRESENTER, CMD_BLANK_SCREEN);
    mgr.PushCmd(KMB_WIRLESS_MOUSE, CMD_MIRROR_SCREEN);
    mgr.PushCmd(KMB_PRESENTER, CMD_GOTO_DESKTOP);
    // The desktop command is pushed last and commands run in the order of pushing, so once it has
    // run the other counts are final.
    ASSERT_TRUE(Eventually([&] { return desktop.load() == 1; }));
    EXPECT_EQ(2, ppt.load());
    EXPECT_EQ(1, mirror.load());
}

}  // namespace
