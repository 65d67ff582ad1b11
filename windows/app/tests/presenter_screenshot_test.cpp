// The screenshot function over the real Orvantel.dll beside the test executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/TempFolder.h"
#include "windows/app/functions/CPresenterScreenShot.h"
#include "windows/app/functions/PresenterFunctionFactory.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/util/TextUtils.h"
#include "windows/plugins/screenshot/Orvantel.h"
#include "windows/ui/tests/MessagePump.h"

namespace {

int CaptureWindowCount()
{
    int count = 0;
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (wcscmp(name, ORVANTEL_WINDOW_CLASS) == 0 && IsWindowVisible(hwnd))
                ++*reinterpret_cast<int*>(param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

int CountLines(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

std::filesystem::path CurrentFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, path);
    return std::filesystem::path(path);
}

TEST(PresenterScreenShot, CallbackEventsDriveTheSavingFlag)
{
    LogLines log;
    CPresenterScreenShot shot;
    EXPECT_FALSE(shot.IsScreenShotSaving());
    EXPECT_EQ(CPresenterScreenShot::OnCallBackFunction(KMB_SCREEN_SHOT_SAVE_BEGIN), 1);
    EXPECT_TRUE(shot.IsScreenShotSaving());
    // The flag is the process's, not the object's.
    EXPECT_TRUE(CPresenterScreenShot().IsScreenShotSaving());
    // Events the program does not know change nothing.
    EXPECT_EQ(CPresenterScreenShot::OnCallBackFunction(1), 1);
    EXPECT_EQ(CPresenterScreenShot::OnCallBackFunction(2), 1);
    EXPECT_TRUE(shot.IsScreenShotSaving());
    EXPECT_EQ(CPresenterScreenShot::OnCallBackFunction(KMB_SCREEN_SHOT_SAVE_END), 1);
    EXPECT_FALSE(shot.IsScreenShotSaving());

    log.Take();
    EXPECT_EQ(CPresenterScreenShot::OnCallBackFunction(KMB_SCREEN_SHOT_INI), 1);
    EXPECT_EQ(CPresenterScreenShot::OnCallBackFunction(KMB_SCREEN_SHOT_COMPLETE), 1);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"OnCallBackFunction KMB_SCREEN_SHOT_INI",
                                                    "OnCallBackFunction KMB_SCREEN_SHOT_COMPLETE"}));
}

// Through the function the program hands its manager: two quick shows start one capture, the hide
// cancels it, and the process's current folder is the same afterwards.
TEST(PresenterScreenShot, OneCaptureForTwoShowsAndHideCancelsIt)
{
    LogLines log;
    TempFolder folder;
    const std::filesystem::path previous = CurrentFolder();
    ASSERT_TRUE(SetCurrentDirectoryW(folder.wstring().c_str()));
    {
        PresenterFunctions functions = CreatePresenterFunctions();
        IPresenterFunction* shot = functions.screenshot.get();
        ASSERT_NE(shot, nullptr);
        EXPECT_FALSE(shot->Show(POINT{}));  // nothing loaded yet

        shot->Create();
        // Loaded from the program folder, by its full path.
        EXPECT_NE(GetModuleHandleW((GetModuleDir() + L"\\Orvantel.dll").c_str()), nullptr);
        EXPECT_EQ(log.Take(), (std::vector<std::string>{"CPresenterScreenShot::Create Begin",
                                                        "CPresenterScreenShot::Create End"}));

        EXPECT_TRUE(shot->Show(POINT{10, 10}));
        EXPECT_TRUE(shot->Show(POINT{20, 20}));
        EXPECT_TRUE(shot->IsShow());
        std::vector<std::string> lines;
        ASSERT_TRUE(PumpUntil(
            [&] {
                auto more = log.Take();
                lines.insert(lines.end(), more.begin(), more.end());
                return CountLines(lines, "OnCallBackFunction KMB_SCREEN_SHOT_INI") > 0 &&
                       CaptureWindowCount() > 0;
            },
            5000));
        // A third show while the capture is up only brings it forward.
        EXPECT_TRUE(shot->Show(POINT{}));
        PumpFor(300);
        auto more = log.Take();
        lines.insert(lines.end(), more.begin(), more.end());
        EXPECT_EQ(CountLines(lines, "OnCreateScreenShotThread Begin"), 1);
        EXPECT_EQ(CountLines(lines, "OnCallBackFunction KMB_SCREEN_SHOT_INI"), 1);
        EXPECT_EQ(CaptureWindowCount(), 1);

        EXPECT_FALSE(shot->Hide(false));
        EXPECT_FALSE(shot->IsShow());
        EXPECT_EQ(log.Take(),
                  (std::vector<std::string>{"CPresenterScreenShot::Hide Begin",
                                            "CPresenterScreenShot::Release SnapshotCancelInterFace",
                                            "CPresenterScreenShot::Hide End"}));
        lines.clear();
        ASSERT_TRUE(PumpUntil(
            [&] {
                auto later = log.Take();
                lines.insert(lines.end(), later.begin(), later.end());
                return CountLines(lines, "OnCreateScreenShotThread End") == 1;
            },
            5000));
        EXPECT_EQ(CaptureWindowCount(), 0);
        EXPECT_EQ(CountLines(lines, "OnCallBackFunction KMB_SCREEN_SHOT_COMPLETE"), 0);
        EXPECT_FALSE(shot->IsScreenShotSaving());
        EXPECT_EQ(CurrentFolder(), folder.path());
    }
    SetCurrentDirectoryW(previous.wstring().c_str());
}

}  // namespace
