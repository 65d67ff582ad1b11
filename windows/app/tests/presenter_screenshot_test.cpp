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
// A fresh current folder, put back afterwards: the library may change it.
class ScreenShotInFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = CurrentFolder();
        ASSERT_TRUE(SetCurrentDirectoryW(folder.wstring().c_str()));
    }
    void TearDown() override { SetCurrentDirectoryW(m_previous.wstring().c_str()); }

    LogLines log;
    TempFolder folder;

private:
    std::filesystem::path m_previous;
};

TEST_F(ScreenShotInFolder, OneCaptureForTwoShowsAndHideCancelsIt)
{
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
        // The library may change the process's current folder while it captures (its save dialog
        // does): the program keeps its own.
        TempFolder elsewhere;
        ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.wstring().c_str()));

        // A third show while the capture is up only brings it forward: the capture thread it would
        // otherwise start is made within the call, before the hide whose cancel ends the capture.
        EXPECT_TRUE(shot->Show(POINT{}));

        EXPECT_FALSE(shot->Hide(false));
        EXPECT_FALSE(shot->IsShow());
        std::vector<std::string> hide = log.Take();
        std::vector<std::string> hideLines;
        for (const std::string& line : hide) {
            if (line.rfind("CPresenterScreenShot::", 0) == 0)
                hideLines.push_back(line);
            else
                lines.push_back(line);
        }
        EXPECT_EQ(hideLines,
                  (std::vector<std::string>{"CPresenterScreenShot::Hide Begin",
                                            "CPresenterScreenShot::Release SnapshotCancelInterFace",
                                            "CPresenterScreenShot::Hide End"}));
        // Every capture thread that began has ended.
        ASSERT_TRUE(PumpUntil(
            [&] {
                auto later = log.Take();
                lines.insert(lines.end(), later.begin(), later.end());
                return CountLines(lines, "OnCreateScreenShotThread End") >= 1 &&
                       CountLines(lines, "OnCreateScreenShotThread End") ==
                           CountLines(lines, "OnCreateScreenShotThread Begin");
            },
            5000));
        EXPECT_EQ(CountLines(lines, "OnCreateScreenShotThread Begin"), 1);
        EXPECT_EQ(CountLines(lines, "OnCallBackFunction KMB_SCREEN_SHOT_INI"), 1);
        EXPECT_EQ(CaptureWindowCount(), 0);
        EXPECT_EQ(CountLines(lines, "OnCallBackFunction KMB_SCREEN_SHOT_COMPLETE"), 0);
        EXPECT_FALSE(shot->IsScreenShotSaving());
        EXPECT_EQ(CurrentFolder(), folder.path());
    }
}

// A play and a stop queued back to back: the hide comes before the capture has begun, and still ends it
// as soon as it begins.
TEST_F(ScreenShotInFolder, AHideBeforeTheCaptureBeginsEndsIt)
{
    {
        PresenterFunctions functions = CreatePresenterFunctions();
        IPresenterFunction* shot = functions.screenshot.get();
        shot->Create();
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            log.Take();
            EXPECT_TRUE(shot->Show(POINT{}));
            shot->Hide(true);
            EXPECT_FALSE(shot->IsShow());
            std::vector<std::string> lines;
            ASSERT_TRUE(PumpUntil(
                [&] {
                    auto more = log.Take();
                    lines.insert(lines.end(), more.begin(), more.end());
                    return CountLines(lines, "OnCreateScreenShotThread End") == 1;
                },
                5000))
                << "the capture stayed";
            EXPECT_EQ(CaptureWindowCount(), 0);
        }
    }
}

}  // namespace
