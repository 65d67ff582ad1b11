// The tray's close entry runs the whole shutdown and ends the process: the test runs it in a child
// process (a death test), in the real main window over the device link to the simulated receiver, with
// the log in a folder of the test's own, and reads the order of the shutdown from that log.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "testing/SimulatedReceiver.h"
#include "testing/TempFolder.h"
#include "windows/app/pages/CMainPages.h"
#include "windows/app/pages/CTimerPageUI.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/device/CLog.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBDeviceHooks.h"
#include "windows/device/KMBLog.h"
#include "windows/device/tests/SimulatedHidSeam.h"
#include "windows/ui/tests/MessagePump.h"

namespace fs = std::filesystem;

namespace {

// The parent names its folder to the child in the environment the child inherits.
constexpr char kLogFolderVariable[] = "CLIKORA_EXIT_PATH_TEST_LOG";

std::string LogText(const fs::path& folder)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "log", error)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        text += content.str();
    }
    return text;
}

class ExitPath : public PagesTest {
protected:
    // In the child: the link, the log and a running countdown, then the tray's close entry. Returns
    // only when the shutdown did not end the process.
    void RunToTheTraysClose(const std::string& folder)
    {
        SimulatedReceiver receiver;
        SimulatedHidSeam seam(receiver);
        KMBDeviceHooks hooks;
        hooks.hidSeam = &seam;
        hooks.initComplete = true;
        KMBInstallHooks(hooks);
        InitKMBControler();
        InitLogFile(folder.c_str(), 30, KMB_LOG_INFO, static_cast<int>(GetUserDefaultLCID()));

        SelectPage(CMainPages::kTimer);
        Click(L"TimerSet_CountDown_Button");
        if (!PumpUntil([&] { return Pages()->GetTimerPage()->IsCounting(); })) return;
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(ID_TRAY_CLOSE, 0), 0);
    }
};

// The countdown sends to the remote through the link: shutdown ends it before the link stops.
TEST_F(ExitPath, TheCountdownEndsBeforeTheLinkStops)
{
    std::unique_ptr<TempFolder> made;
    char inherited[MAX_PATH] = "";
    if (GetEnvironmentVariableA(kLogFolderVariable, inherited, MAX_PATH) == 0) {
        made = std::make_unique<TempFolder>();
        SetEnvironmentVariableA(kLogFolderVariable, made->string().c_str());
    }
    const std::string folder = made ? made->string() : std::string(inherited);
    // The child ends through the shutdown, past its fixture's clean-up: its temporary folders go in
    // ours, which goes with the test.
    char temp[MAX_PATH] = "";
    const bool hadTemp = GetEnvironmentVariableA("TMP", temp, MAX_PATH) != 0;
    if (made) SetEnvironmentVariableA("TMP", folder.c_str());
    EXPECT_EXIT(RunToTheTraysClose(folder), ::testing::ExitedWithCode(0), "");
    if (made) SetEnvironmentVariableA("TMP", hadTemp ? temp : nullptr);
    SetEnvironmentVariableA(kLogFolderVariable, nullptr);

    const std::string log = LogText(folder);
    const size_t ended = log.find("CTimerPageUI countdown ended");
    const size_t linkStops = log.find("ExitKMBControler() Statr");
    ASSERT_NE(std::string::npos, linkStops) << log;
    ASSERT_NE(std::string::npos, ended) << "the countdown never ended:\n" << log;
    EXPECT_LT(ended, linkStops) << log;
}

}  // namespace
