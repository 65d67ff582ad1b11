/*
 * Runs the factory reset against real files beside the test program and checks the file, the
 * reloaded settings, the message to the main window and the pointer speed sent to the device. Most
 * tests go through Ask, which opens the modal dialog, has a helper click one of its buttons and
 * returns whether the reset was confirmed; the last one calls ApplyFactoryReset directly. The
 * settings object is shared by the process and keeps what its last Load read, so files and the
 * device kind must be in place before Load, and TearDown loads once more after removing them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "windows/app/functions/PresentationControl.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/settings/RecoverSysSetUI.h"
#include "windows/app/tests/ModalClicker.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/PlainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/TextUtils.h"

namespace {


// The pointer speed of 20 and the custom keys 5 and 3 differ from the factory's 80, 1 and 11, so a
// test can tell from the loaded values which file is in force.
constexpr char kUserConfig[] =
    "[FunSelect]\nNewVersion=1\nSelValue=654321\nIsUsed=100000\nMouse_SelValue=123456\n"
    "[FunSet_Set]\nMouseDPI=20\n[UpdateVersion]\nIsFirstRun=1\nIsCheckUpdate=1\n[CustomKey]\nkey=5\nkeyForMouse=3\n";

// Buttons of the skin, in client coordinates.
const POINT kYes{295, 170};
const POINT kNo{125, 170};
const POINT kClose{395, 23};

// Alt+F4, or the system menu's close: not a button of the skin.
constexpr POINT kSystemClose = ModalClicker::kSystemClose;

// The main window: counts the settings-restored message.
class MainWindow : public StandInMainWindow {
public:
    // The count is static because a window procedure has no object to store it in; a new window
    // starts it again at 0.
    MainWindow() : StandInMainWindow(L"RestoreTestMain", Proc) { s_restored = 0; }
    static int Restored() { return s_restored; }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_ON_SETTINGS_RESTORED) ++s_restored;
        return DefWindowProcW(w, msg, wp, lp);
    }
    static inline int s_restored = 0;
};

// config.ini and the factory copy beside the test program, as beside Clikora; the skin and texts
// unpacked; a fake sender in place of the receiver.
class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.Ready());
        ASSERT_FALSE(FactoryConfigText().empty());
        // Both files are written before Load, which would otherwise not see them.
        ASSERT_TRUE(WriteBytes(ModuleFilePath("InitConfig.ini"), FactoryConfigText()));
        ASSERT_TRUE(WriteBytes(ModuleFilePath("config.ini"), kUserConfig));
        InitConfigDefaults();
        CPresenterConfig::GetInstance()->Load();
        SetDeviceKind(0);
    }
    void TearDown() override
    {
        DeleteFileA(ModuleFilePath("InitConfig.ini").c_str());
        DeleteFileA(ModuleFilePath("config.ini").c_str());
        // The settings keep the device kind of their last load: the kind given here goes with the test.
        CPresenterConfig::SetServiceHook(nullptr);
        CPresenterConfig::GetInstance()->Load();
        CPresenterConfig::GetInstance()->SetDialogOpen(false);
    }
    void SetDeviceKind(int kind)
    {
        // The hook is a function that returns the function giving the kind. It only takes effect
        // for the settings at the Load that follows.
        CPresenterConfig::SetServiceHook([kind] { return [kind] { return kind; }; });
        CPresenterConfig::GetInstance()->Load();
    }
    bool Ask(POINT button)
    {
        // The clicker must exist before the reset starts, since RunFactoryReset does not return
        // until the dialog is closed.
        ModalClicker clicker(L"RecoverSysSetUI", button);
        const bool confirmed = RunFactoryReset(nullptr, sender);
        EXPECT_TRUE(clicker.found);
        return confirmed;
    }

    UnpackedResources resources;
    MainWindow main;
    std::vector<std::pair<int, int>> sent;
    // Records each command in place of a device and returns 1 to the caller.
    SensitivitySender sender = [this](int dpi, int rate) {
        sent.emplace_back(dpi, rate);
        return 1;
    };
};

TEST_F(RestoreTest, ConfirmPutsTheFactoryFileBackByteForByteAndSendsTheDefaults)
{
    ASSERT_TRUE(Ask(kYes));
    EXPECT_EQ(FactoryConfigText(), ReadBytes(ModuleFilePath("config.ini")));
    // The message has to be pumped before the window can count it.
    EXPECT_TRUE(PumpUntil([] { return MainWindow::Restored() == 1; }));

    CPresenterConfig* config = CPresenterConfig::GetInstance();
    EXPECT_FALSE(config->IsDialogOpen());
    EXPECT_FALSE(config->GetIsFirstRun());
    EXPECT_EQ(80, config->GetMouseDPI());
    EXPECT_EQ(1, config->GetCustomKey(0));
    EXPECT_EQ(11, config->GetCustomKey(1));
    // Pointer speed 80 for a presenter: 110 - 80 at rate 100.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{30, 100}}), sent);
}

TEST_F(RestoreTest, CancelOrCloseChangesNothingAndClearsTheDialogFlag)
{
    for (POINT button : {kNo, kClose, kSystemClose}) {
        // Cleared before each round, so a flag found set afterwards could only come from this
        // dialog.
        CPresenterConfig::GetInstance()->SetDialogOpen(false);
        EXPECT_FALSE(Ask(button)) << button.x;
        EXPECT_EQ(kUserConfig, ReadBytes(ModuleFilePath("config.ini"))) << button.x;
        EXPECT_FALSE(CPresenterConfig::GetInstance()->IsDialogOpen()) << button.x;
    }
    // Gives a message posted by mistake time to arrive; without it the count of 0 would prove
    // nothing.
    PumpFor(50);
    EXPECT_EQ(0, MainWindow::Restored());
    EXPECT_TRUE(sent.empty());
}

TEST_F(RestoreTest, WithoutTheFactoryFileOnlyTheFirstRunMarkChanges)
{
    // The reset still counts as confirmed and still tells the main window. The user's speed of 20
    // stays, so the command is 110 - 20 = 90 at rate 100.
    DeleteFileA(ModuleFilePath("InitConfig.ini").c_str());
    ASSERT_TRUE(Ask(kYes));
    EXPECT_TRUE(PumpUntil([] { return MainWindow::Restored() == 1; }));
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    EXPECT_FALSE(config->GetIsFirstRun());
    EXPECT_EQ(20, config->GetMouseDPI());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{90, 100}}), sent);
}

TEST_F(RestoreTest, TheDeviceKindPicksThePointerSpeedCommand)
{
    // The stored pointer speed is 20 (no factory file was copied here).
    const struct {
        int kind;
        // Kind 0 gets the speed turned round, 110 - 20 = 90, with a rate of 100. Kinds 1 and 2 get
        // 120 with the stored 20 unchanged as the second number. Kind -1 gets no command.
        std::vector<std::pair<int, int>> expected;
    } cases[] = {{0, {{90, 100}}}, {1, {{120, 20}}}, {2, {{120, 20}}}, {-1, {}}};
    for (const auto& c : cases) {
        SetDeviceKind(c.kind);
        // SetUp and the earlier cases share this list, so it is emptied to hold only the commands
        // of the current kind.
        sent.clear();
        ApplyFactoryReset(sender);
        EXPECT_EQ(c.expected, sent) << c.kind;
    }
}

}  // namespace
