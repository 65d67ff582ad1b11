// What the end-to-end tests share: the program copied into a fresh folder, started (the simulator with a
// script of remote reports), its windows and log looked up, a white screen behind it, and its end from
// the tray.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "testing/TempFolder.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/app/tests/WindowRects.h"

constexpr auto kStartBound = std::chrono::seconds(40);
constexpr auto kExitBound = std::chrono::seconds(15);
constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr DWORD kWhite = 0xFFFFFF;
// The main window's background.
constexpr DWORD kMainBackground = 0x1E1F24;

// Where the build put the programs, and where the tests leave their screenshots.
extern const std::filesystem::path kBinaryDir;

struct Program {
    HANDLE process = nullptr;
    DWORD id = 0;
};

// The first top-level window of the process with that class, or null.
HWND FindWindowOf(DWORD processId, const wchar_t* className);
bool Exited(HANDLE process);
DWORD ExitCode(HANDLE process);
// Everything the program folder's "log" holds.
std::string LogText(const std::filesystem::path& folder);
// A left click at a client point, as the mouse would bring it.
void Click(HWND window, int x, int y);
// The screen's pixel at a point of the window (0xFFFFFFFF when it cannot be read).
DWORD ScreenPixel(HWND window, int x, int y);

// A named event a sim script awaits; held open here, as it would be gone with its last handle.
class ScriptEvent {
public:
    explicit ScriptEvent(const wchar_t* name);
    ~ScriptEvent();
    ScriptEvent(const ScriptEvent&) = delete;
    ScriptEvent& operator=(const ScriptEvent&) = delete;
    void Set();

private:
    HANDLE m_event;
};

// How a sim script starts: the presenter linked, then synchronised.
constexpr const char* kLinkPresenterSteps = "link presenter\nwait 300\nstate\nwait 300\n";
// Fun pressed and let go `times` over, gapMs apart, and half a second after the last.
std::string FunPresses(int times, int gapMs = 0);

// A Do press the test paces: Do, one motion by (dx, dy), the release, each held back in the script
// until the test sets its event (prefix_Do, prefix_Move, prefix_Release).
class DoMoveRelease {
public:
    explicit DoMoveRelease(const std::string& prefix);
    std::string Steps(int dx, int dy) const;

    ScriptEvent doGo;
    ScriptEvent moveGo;
    ScriptEvent releaseGo;

private:
    std::string prefix_;
};

// White and top-most over the whole screen, so that only what the program draws differs from it.
class WhiteBackdrop : public ScreenBackdrop {
public:
    explicit WhiteBackdrop(const wchar_t* className);
    // Its own paints, while the test waits.
    static void Pump();
};

class ProgramTest : public ::testing::Test {
protected:
    // The files copied from the build into the program folder: the test's folder, or the folder of that
    // name inside it.
    explicit ProgramTest(std::initializer_list<const char*> files,
                         const std::filesystem::path& subfolder = {})
        : program_(subfolder.empty() ? folder_.path() : folder_.child(subfolder)), files_(files)
    {
    }

    void SetUp() override;
    void TearDown() override;

    // Null process when it did not start.
    Program Start(const wchar_t* exe, const std::wstring& arguments = L"");
    // ClikoraSim.exe playing the script.
    Program StartSim(const std::filesystem::path& script);
    // The same with the script written into the program folder under that name first.
    Program StartSim(const char* scriptName, const std::string& steps);
    // config.ini in the program folder: not the first run, and these sections.
    void WriteConfigPastFirstRun(const std::string& sections = "");

    // The program's window of that class (and visible, if asked), or null once the start bound passed
    // or the program ended.
    HWND WaitForWindow(const Program& program, const wchar_t* className, bool visible);
    HWND WaitForMainWindow(const Program& program) { return WaitForWindow(program, L"CMainControl", true); }
    // Each of the program's windows of these classes, shown or not: false when not all were there
    // within the start bound.
    bool WaitForWindows(const Program& program,
                        std::initializer_list<std::pair<HWND*, const wchar_t*>> windows);
    // The tray menu's close entry, as the menu hands it to the window.
    static void ChooseTrayClose(HWND mainWindow);
    bool WaitForExit(const Program& program);
    // The tray's close entry ends the program, and cleanly.
    ::testing::AssertionResult EndsFromTheTray(HWND mainWindow, const Program& program);
    // The folder's log tells the last shutdown in order, up to the ends of the windows' threads.
    ::testing::AssertionResult ShutdownLogged();

    TempFolder folder_;
    // Where the program runs and keeps its files.
    const std::filesystem::path program_;

private:
    std::vector<const char*> files_;
    std::vector<HANDLE> processes_;
};

// ClikoraSim.exe with what it needs to start: the pictures and the crash reporter.
class SimProgramTest : public ProgramTest {
protected:
    SimProgramTest() : ProgramTest({"ClikoraSim.exe", "ImgRes.zip", "CrashRpt1403.dll"}) {}
};
