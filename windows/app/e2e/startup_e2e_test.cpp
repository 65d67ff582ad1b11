// Clikora.exe started from where a user may put it and with what a user or an attacker may leave there:
// a folder whose name the system's code page cannot hold, a cut resource archive, a settings file that
// cannot be written.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/TestWait.h"
#include "windows/app/e2e/ProgramTestSupport.h"
#include "windows/app/program/ClikoraApp.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace fs = std::filesystem;

namespace {

// The centre of a chosen round choice button; an unchosen one shows the page through its ring.
constexpr DWORD kChosen = 0x00ABFA;
constexpr POINT kLaserTab{125, 210};
constexpr POINT kLaserRed{450, 394};
constexpr POINT kLaserGreen{580, 394};

std::string FileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Chosen(HWND mainWindow, POINT button) { return ScreenPixel(mainWindow, button.x, button.y) == kChosen; }

// The laser's page of the function settings, as a click on its tab shows it.
bool ShowLaserPage(HWND mainWindow, POINT expectChosen)
{
    Click(mainWindow, kLaserTab.x, kLaserTab.y);
    return WaitUntil([&] { return Chosen(mainWindow, expectChosen); }, std::chrono::seconds(10), kPoll);
}

const wchar_t kRussian[] = L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439";

class ProgramInRussianFolder : public ProgramTest {
protected:
    ProgramInRussianFolder()
        : ProgramTest({"Clikora.exe", "ImgRes.zip", "CrashRpt1403.dll", "Hook.dll"}, kRussian)
    {
    }
};

// Started from a folder named "Русский" (under a Western code page the name has no ANSI form), the program
// unpacks its pictures, keeps its log and stores a setting the user changes: after a restart it is there.
TEST_F(ProgramInRussianFolder, RunsAndKeepsAChangedSettingAcrossARestart)
{
    BOOL usedDefault = FALSE;
    char ansi[MAX_PATH * 2];
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, kRussian, -1, ansi, sizeof(ansi), nullptr,
                        &usedDefault);
    RecordProperty("code_page_holds_the_name", usedDefault ? "no" : "yes");

    Program first = Start(L"Clikora.exe");
    ASSERT_NE(first.process, nullptr);
    HWND mainWindow = WaitForMainWindow(first);
    ASSERT_NE(mainWindow, nullptr) << "no main window, exit code " << ExitCode(first.process);
    // Red is the laser's colour at first; the user chooses green.
    ASSERT_TRUE(ShowLaserPage(mainWindow, kLaserRed));
    Click(mainWindow, kLaserGreen.x, kLaserGreen.y);
    ASSERT_TRUE(WaitUntil([&] { return Chosen(mainWindow, kLaserGreen) && !Chosen(mainWindow, kLaserRed); },
                          std::chrono::seconds(5), kPoll));
    EXPECT_TRUE(WaitUntil(
        [&] { return FileText(program_ / "config.ini").find("DigitalLaserColor = 2") != std::string::npos; },
        std::chrono::seconds(5), kPoll))
        << FileText(program_ / "config.ini");
    ASSERT_TRUE(EndsFromTheTray(mainWindow, first));

    EXPECT_TRUE(fs::exists(program_ / "ImgRes" / "skin" / "MainUI.xml"));
    EXPECT_NE(LogText(program_).find("CMainPageUI::InitLog"), std::string::npos);

    Program again = Start(L"Clikora.exe");
    HWND againWindow = WaitForMainWindow(again);
    ASSERT_NE(againWindow, nullptr);
    EXPECT_TRUE(ShowLaserPage(againWindow, kLaserGreen)) << "the green laser was not kept";
    EXPECT_FALSE(Chosen(againWindow, kLaserRed));
    ScreenCapture capture;
    ASSERT_TRUE(capture.FromWindow(againWindow));
    capture.SavePng((kBinaryDir / "clikora_e2e_russian_folder_laser_green.png").wstring());
    ASSERT_TRUE(EndsFromTheTray(againWindow, again));
    EXPECT_NE(FileText(program_ / "config.ini").find("DigitalLaserColor = 2"), std::string::npos);
}

struct ChildTexts {
    std::wstring text;
};

BOOL CALLBACK CollectStaticText(HWND child, LPARAM param)
{
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (_wcsicmp(className, L"Static") == 0) {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        reinterpret_cast<ChildTexts*>(param)->text += text;
    }
    return TRUE;
}

class StartThatCannotGoOn : public ProgramTest {
protected:
    StartThatCannotGoOn() : ProgramTest({"Clikora.exe", "ImgRes.zip", "CrashRpt1403.dll", "Hook.dll"}) {}

    // The system message box the program shows: its text, saved as a picture, then closed with its OK
    // button as a click would. Empty when none showed.
    std::wstring DismissMessageBox(const Program& program, const char* picture)
    {
        HWND box = WaitForWindow(program, L"#32770", true);
        if (box == nullptr) return std::wstring();
        ChildTexts texts;
        EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&texts));
        ScreenCapture capture;
        if (capture.FromWindow(box)) capture.SavePng((kBinaryDir / picture).wstring());
        HWND ok = GetDlgItem(box, IDOK);
        EXPECT_NE(ok, nullptr);
        RECT rc{};
        GetClientRect(ok, &rc);
        Click(ok, rc.right / 2, rc.bottom / 2);
        return texts.text;
    }

    // Ended with that code, no main window made, and the day's log tells why.
    void EndsWith(const Program& program, int code, const char* logged)
    {
        ASSERT_TRUE(WaitForExit(program)) << "still running after its message box closed";
        EXPECT_EQ(ExitCode(program.process), static_cast<DWORD>(code));
        EXPECT_EQ(FindWindowOf(program.id, L"CMainControl"), nullptr);
        const std::string log = LogText(program_);
        EXPECT_NE(log.find(logged), std::string::npos) << log;
    }
};

// ImgRes.zip cut to its first 150,000 bytes: the user is told, the log says why, the exit code is not 0.
TEST_F(StartThatCannotGoOn, CutResourceArchiveIsToldAndEndsWithAnError)
{
    fs::resize_file(program_ / "ImgRes.zip", 150000);
    Program program = Start(L"Clikora.exe");
    ASSERT_NE(program.process, nullptr);
    // Nothing unpacked, no language texts: the plain English text.
    const std::wstring text = DismissMessageBox(program, "clikora_e2e_start_failed_resources.png");
    EXPECT_NE(text.find(L"ImgRes.zip"), std::wstring::npos) << "no message box with the reason";
    EndsWith(program, kExitResourcesFailed, "[ERROR]");
    EXPECT_NE(LogText(program_).find("ClikoraWinMain start failed: ImgRes.zip could not be unpacked"),
              std::string::npos);
}

// config.ini held by another program that shares nothing: no setting could be stored, so the start stops
// and says so rather than run on and lose every change.
TEST_F(StartThatCannotGoOn, SettingsFileThatCannotBeWrittenIsToldAndEndsWithAnError)
{
    WriteConfigPastFirstRun();
    HANDLE held = CreateFileW((program_ / "config.ini").wstring().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Program program = Start(L"Clikora.exe");
    ASSERT_NE(program.process, nullptr);
    const std::wstring text = DismissMessageBox(program, "clikora_e2e_start_failed_settings.png");
    CloseHandle(held);
    EXPECT_NE(text.find(L"config.ini"), std::wstring::npos) << "no message box with the reason";
    EndsWith(program, kExitSettingsUnwritable, "ClikoraWinMain start failed: config.ini cannot be written");
}

}  // namespace
