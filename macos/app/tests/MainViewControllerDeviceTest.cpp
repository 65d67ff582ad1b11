// The central controller against a simulated receiver behind the device library: what linking sends,
// the version handshake, the two mouse modes and the watchdog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/tests/DeviceCommandTest.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/device/tests/DeviceTestSupport.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/UserDefaults.h"

namespace {

MainViewController* g_controller = nullptr;

IMainViewController* ProvideTestController() { return g_controller; }

// The device library over one simulated presenter receiver with full-length reports, so that key
// reports reach the controller; each written report is compared by its first eight bytes (the 7-byte
// packet and padding).
class ControllerDeviceTest : public DeviceReportTest {
protected:
    void SetUp() override
    {
        DeviceLinkTest::SetUp();
        StartPresenter(KMB_INPUT_REPORT_LENGTH, true);
        if (HasFatalFailure()) return;
        controller_ = MainViewController::makeDetached();
        g_controller = controller_.get();
        KMBSetMainViewControllerProvider(&ProvideTestController);
    }
    void TearDown() override
    {
        // The controller's own threads end before the library they send through; then the library
        // stops, so none of its threads is inside the controller when it goes; the clock stays until
        // the controller's services and their timers are gone.
        controller_->stopDeviceThreads();
        KMBSetMainViewControllerProvider(nullptr);
        g_controller = nullptr;
        started_ = false;
        for (auto& receiver : receivers_) receiver->Unplug();
        EXPECT_EQ(ExitOnFakeClock(), 0);
        controller_.reset();
        clock_.reset();
        mk::MainLoop::runUntilIdle();
        DeviceManager::sharedInstance().setDeviceType(0);
        DeviceLinkTest::TearDown();
        mk::UserDefaults::resetStandard();
        ResetDeviceState();
    }

    Reports Sent(const std::function<void()>& action) { return QueuedReports(action, 8); }

    // The commands of these codes the receiver took, in order.
    std::vector<SimulatedCommand> Commands(std::set<uint8_t> codes)
    {
        std::vector<SimulatedCommand> out;
        for (const SimulatedCommand& w : receiver_->Writes()) {
            if (w.command.valid && codes.count(w.command.commandCode)) out.push_back(w);
        }
        return out;
    }
    // The version-request loop ends at the pause it is in or next comes to: time moves until it has.
    bool WaitForVersionLoopEnd()
    {
        return WaitUntil([&] {
            if (controller_->threadsRunning() == 0) return true;
            clock_->Advance(100);
            return false;
        });
    }
    bool WaitForCommands(std::set<uint8_t> codes, size_t count)
    {
        return WaitUntil([&] {
            mk::MainLoop::runUntilIdle();
            return Commands(codes).size() >= count;
        });
    }
    // Everything queued before this call has reached the receiver: a mouse-mode command queued now is
    // written after it.
    bool WrittenSoFar()
    {
        const size_t modes = Commands({HID_CMD_MOUSE_MODE}).size();
        return MouseModelSendCmdFunc() == 1 && WaitForCommands({HID_CMD_MOUSE_MODE}, modes + 1);
    }
    // The receiver's held state, read by the library.
    void EmitStateAndRead()
    {
        receiver_->EmitState();
        // A read that timed out while the test moved time leaves the reader in a pause on that clock:
        // a short step lets it out; a reader already reading takes the report at once.
        bool read = false;
        for (int step = 0; step < 5 && !read; ++step) {
            read = receiver_->WaitUntilRead(500);
            if (!read) clock_->Advance(100);
        }
        ASSERT_TRUE(read);
    }
    void Link(uint8_t flags)
    {
        receiver_->SetLinkFlags(flags);
        ASSERT_NO_FATAL_FAILURE(EmitStateAndRead());
        // The connection is the link step's last change.
        ASSERT_TRUE(WaitUntil([&] {
            return controller_->connectValue() == flags && controller_->isDeviceConnected() == ((flags & 1) != 0) &&
                   controller_->isSpeedInit() == ((flags & 1) ? 1 : 0);
        }));
    }

    std::unique_ptr<MainViewController> controller_;
};

const Reports kVersionRequest = {{0x0A, 0xB2, 0x04, 0xD5, 0x00, 0x00, 0x00, 0x00}};

}  // namespace

TEST_F(ControllerDeviceTest, LinkingSendsSpeedFirstThenVersionAndForPresentersSleepTimes)
{
    struct Case {
        const char* name;
        uint8_t link;
        Reports speed;
        bool sleepTimes;
        const char* deviceName;
    };
    const std::vector<Case> cases = {
        {"presenter", KMB_LINK_LINKED | KMB_LINK_PRESENTER, {{0x0A, 0xB2, 0x04, 0xD3, 30, 100, 0x00, 0x00}}, true,
         "app_name"},
        {"mouse", KMB_LINK_LINKED | KMB_LINK_MOUSE, {{0x0A, 0xB2, 0x04, 0xD3, 240, 20, 0x00, 0x00}}, false,
         "app_mouse_name"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        controller_->functionSetService()->setIsVersionInfoRequestSuccess(false);
        receiver_->ClearWrites();
        Link(tc.link);
        const std::set<uint8_t> codes = {HID_CMD_SENSITIVITY, HID_CMD_VERSION, HID_CMD_STANDBY_TIME};
        ASSERT_TRUE(WaitForCommands(codes, tc.sleepTimes ? 3 : 2));
        const std::vector<SimulatedCommand> sent = Commands(codes);
        EXPECT_EQ(Reports{Head(sent[0].report, 8)}, tc.speed);
        Reports rest;
        for (size_t i = 1; i < sent.size(); ++i) rest.push_back(Head(sent[i].report, 8));
        std::sort(rest.begin(), rest.end());
        Reports expectRest = kVersionRequest;
        if (tc.sleepTimes) expectRest.push_back({0x0A, 0xB2, 0x04, 0xD4, 0x60, 0xEA, 0xE8, 0x03});
        std::sort(expectRest.begin(), expectRest.end());
        EXPECT_EQ(rest, expectRest);
        EXPECT_EQ(controller_->isSpeedInit(), 1);
        EXPECT_EQ(controller_->connectStatusText(), LanguageManager::localizedStringWithKey("app_status_online"));
        EXPECT_EQ(controller_->deviceModelNumberText(), LanguageManager::localizedStringWithKey(tc.deviceName));

        // As an answer would, the flag ends the requests: no retry falls into what follows, nor into the
        // next case. Moving time also brings heart-beats, which are no link commands.
        controller_->functionSetService()->setIsVersionInfoRequestSuccess(true);
        ASSERT_TRUE(WaitForVersionLoopEnd());
        ASSERT_TRUE(WrittenSoFar());

        // The same link byte again is no change of the connection.
        receiver_->ClearWrites();
        ASSERT_NO_FATAL_FAILURE(EmitStateAndRead());
        ASSERT_TRUE(WrittenSoFar());
        mk::MainLoop::runUntilIdle();
        ASSERT_TRUE(WrittenSoFar());
        EXPECT_TRUE(Commands(codes).empty());

        // Going down lets the next link start over.
        Link(0x00);
        EXPECT_EQ(controller_->isSpeedInit(), 0);
        mk::MainLoop::runUntilIdle();
        EXPECT_EQ(controller_->connectStatusText(), LanguageManager::localizedStringWithKey("app_status_offline"));
        EXPECT_FALSE(controller_->functionSetService()->isVersionInfoRequestSuccess());
    }
}

TEST_F(ControllerDeviceTest, VersionAnswerSetsTheConfigurationLevelAndAsksForVibrationOnce)
{
    struct Case {
        int version;
        bool high;
    };
    // Byte 3 of the answer is the value XOR 0x81: 0x80 is the low configuration, 0x81 the high one.
    for (const Case& tc : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(tc.version);
        controller_->functionSetService()->setIsVersionInfoRequestSuccess(false);
        controller_->functionSetService()->setIsShockRequestSended(false);
        receiver_->ClearWrites();
        Link(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
        ASSERT_TRUE(WaitForCommands({HID_CMD_VERSION}, 1));
        EXPECT_TRUE(DeviceManager::sharedInstance().isConfigurationHigh()) << "assumed until answered";

        receiver_->EmitVersionAnswer(tc.version);
        ASSERT_TRUE(receiver_->WaitUntilRead());
        ASSERT_TRUE(WaitUntil([&] {
            mk::MainLoop::runUntilIdle();
            return controller_->functionSetService()->isVersionInfoRequestSuccess();
        }));
        EXPECT_EQ(DeviceManager::sharedInstance().isConfigurationHigh(), tc.high);
        ASSERT_TRUE(WaitForCommands({HID_CMD_MOTOR}, 1));

        // The loop ends at its next pause; a second answer asks for no more vibration.
        receiver_->EmitVersionAnswer(0);
        ASSERT_TRUE(receiver_->WaitUntilRead());
        // A loop that was not yet in its pause when time moved is in the next one: move on until it
        // has ended, so the next case's reset cannot reach it.
        ASSERT_TRUE(WaitForVersionLoopEnd());
        mk::MainLoop::runUntilIdle();
        EXPECT_EQ(DeviceManager::sharedInstance().isConfigurationHigh(), tc.high) << "one low answer is enough";
        EXPECT_EQ(Commands({HID_CMD_VERSION}).size(), 1u);
        EXPECT_EQ(Commands({HID_CMD_MOTOR}).size(), 1u);
        Link(0x00);
    }
}

TEST_F(ControllerDeviceTest, WithoutAnAnswerSixVersionRequestsGoOneSecondApart)
{
    Link(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    // Time moves in 100 ms steps, so a pause that began between two steps still runs out; it moves only
    // once what was sent so far has been written, so a request is seen at most one step late.
    std::vector<uint64_t> seenAt;
    auto stepUntil = [&](size_t count) {
        return WaitUntil([&] {
            if (!WrittenSoFar()) return false;
            if (Commands({HID_CMD_VERSION}).size() >= count) return true;
            clock_->Advance(100);
            return false;
        });
    };
    for (size_t n = 1; n <= 6; ++n) {
        ASSERT_TRUE(stepUntil(n));
        seenAt.push_back(clock_->NowMs());
    }
    for (size_t n = 1; n < seenAt.size(); ++n) EXPECT_GE(seenAt[n] - seenAt[n - 1], 900u) << n;
    // A seventh request would follow at once when the last pause ran out: run the loop to its end.
    ASSERT_TRUE(WaitForVersionLoopEnd());
    ASSERT_TRUE(WrittenSoFar());
    EXPECT_EQ(Commands({HID_CMD_VERSION}).size(), 6u);
    EXPECT_TRUE(DeviceManager::sharedInstance().isConfigurationHigh());
    EXPECT_TRUE(Commands({HID_CMD_MOTOR}).empty());
}

// Before the library stops, the controller's threads that send through it end, and none starts again:
// not the version requests of a new connection, not the repeats of Do with page up held.
TEST_F(ControllerDeviceTest, StoppedDeviceThreadsHaveEndedAndNoneStartsAgain)
{
    const int link = KMB_LINK_LINKED | KMB_LINK_PRESENTER;
    const int doAndPre = MainViewController::iKeyDo + MainViewController::iKeyUp;
    Link(link);
    ASSERT_TRUE(WaitForCommands({HID_CMD_VERSION}, 1));
    controller_->mainService()->setActionType(1);
    receiver_->EmitKeys(doAndPre);
    // Time stands: the version loop waits in its pause, the repeat loop in its step.
    ASSERT_TRUE(WaitUntil([&] { return controller_->threadsRunning() == 2; }));

    controller_->stopDeviceThreads();
    EXPECT_EQ(controller_->threadsRunning(), 0u);
    controller_->keyEventType(0, 0, 0, 0, link, 4.8);
    controller_->keyEventType(doAndPre, 0, 0, 0, link, 4.8);
    EXPECT_EQ(controller_->doAndPreEventType(), 1u);
    controller_->setIsDeviceConnected(false);
    controller_->setIsDeviceConnected(true);
    EXPECT_EQ(controller_->threadsRunning(), 0u);
}

TEST_F(ControllerDeviceTest, MouseModesAreSentOnlyWhenTheyChange)
{
    struct Step {
        const char* name;
        std::function<void(MainViewController&)> call;
        Reports expect;
    };
    const std::vector<Step> steps = {
        {"plain mouse already", [](MainViewController& c) { c.isHidMouseModel(true); }, {}},
        {"motion to the program", [](MainViewController& c) { c.isHidMouseModel(false); },
         {{0x0A, 0xB2, 0x02, 0x50, 0x01, 0x00, 0x00, 0x00}}},
        {"twice", [](MainViewController& c) { c.isHidMouseModel(false); }, {}},
        {"muted", [](MainViewController& c) { c.isMouseMute(true); }, {{0x0A, 0xB2, 0x02, 0x50, 0x01, 0x01, 0x00, 0x00}}},
        {"muted twice", [](MainViewController& c) { c.isMouseMute(true); }, {}},
        {"plain mouse", [](MainViewController& c) { c.isHidMouseModel1(true); },
         {{0x0A, 0xB2, 0x02, 0x50, 0x00, 0x01, 0x00, 0x00}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(Sent([&] { step.call(*controller_); }), step.expect);
    }
}

TEST_F(ControllerDeviceTest, LeavingTheAnnotationPutsTheReceiverBackToAPlainMouse)
{
    const Reports plain{{0x0A, 0xB2, 0x02, 0x50, 0x00, 0x00, 0x00, 0x00}};
    struct Case {
        uint64_t from, to;
        bool backToPlain;
    };
    const Case cases[] = {{4, 1, true}, {4, 0, true}, {4, 3, true}, {2, 3, false}, {1, 4, false}, {0, 2, false}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::to_string(tc.from) + " to " + std::to_string(tc.to));
        controller_->mainService()->setActionType(tc.from);
        Sent([&] { controller_->isHidMouseModel(false); });
        EXPECT_EQ(Sent([&] { controller_->mainService()->setActionType(tc.to); }), tc.backToPlain ? plain : Reports{});
    }
}

TEST_F(ControllerDeviceTest, WatchdogEndsTheFunctionMoreThan30sAfterTheReceiverWent)
{
    Link(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    MainService& service = *controller_->mainService();
    service.setActionType(1);
    controller_->isHidMouseModel(false);
    controller_->watchdogTick();  // the receiver is open: the time is kept

    // The library closes the receiver at its next packet and then reports it missing every second.
    receiver_->Unplug();
    uint64_t elapsed = 0;
    while (elapsed < 5000 && !(GetHidDeviceType() == 0 && !controller_->isDeviceConnected())) {
        clock_->Advance(1000);
        elapsed += 1000;
        WaitUntil([&] { return GetHidDeviceType() == 0 && !controller_->isDeviceConnected(); }, 200);
    }
    ASSERT_EQ(GetHidDeviceType(), 0);
    ASSERT_FALSE(controller_->isDeviceConnected());
    EXPECT_EQ(controller_->connectValue(), 0);

    clock_->Advance(30000 - elapsed);
    controller_->watchdogTick();
    EXPECT_EQ(service.currentActionType(), 1u) << "30 s are not more than 30 s";
    clock_->Advance(1);
    controller_->watchdogTick();
    EXPECT_EQ(service.currentActionType(), 0u);
    EXPECT_EQ(GetMouseModel(), 0);
    controller_->watchdogTick();
    EXPECT_EQ(service.currentActionType(), 0u);
}
