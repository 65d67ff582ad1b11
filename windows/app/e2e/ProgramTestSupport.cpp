/*
 * Supports end-to-end tests that run the built programs as separate processes and judge them from
 * outside, by their windows, screen pixels, exit codes and log text. SetUp fills the program
 * folder, Start launches from it and records each process handle, and TearDown ends what still
 * runs and closes those handles. Simulator runs get their script through an environment variable,
 * and named events let a test hold the script back at chosen steps. Since the programs run on
 * their own, the waiting methods poll a condition up to a time bound.
 */
#include "windows/app/e2e/ProgramTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "testing/ProcessWindow.h"
#include "testing/TestWait.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kTrayClose = 1126;

}  // namespace

const fs::path kBinaryDir = fs::u8path(CLIKORA_BINARY_DIR);

HWND FindWindowOf(DWORD processId, const wchar_t* className)
{
    return FindProcessWindow(processId, className);
}

bool Exited(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

DWORD ExitCode(HANDLE process)
{
    // The result stays STILL_ACTIVE while the process runs, so it says something only once Exited
    // is true.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

std::string LogText(const fs::path& folder)
{
    std::string text;
    std::error_code error;
    // With the error code overload a "log" folder that does not exist yet gives no entries instead
    // of throwing, so tests can poll the text from the program's start.
    for (const auto& entry : fs::directory_iterator(folder / "log", error)) {
        if (entry.path().extension() != ".log") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        text += content.str();
    }
    return text;
}

void Click(HWND window, int x, int y)
{
    // Posted, not sent: the call returns before the window has handled anything, so a caller has
    // to wait for the effect.
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

DWORD ScreenPixel(HWND window, int x, int y)
{
    RECT rc{};
    GetWindowRect(window, &rc);
    ScreenCapture capture;
    // A rectangle of one pixel, offset from the window's top-left corner: with the window at (100,
    // 50), the point (250, 118) reads the screen at (350, 168).
    RECT point{rc.left + x, rc.top + y, rc.left + x + 1, rc.top + y + 1};
    return capture.FromRect(point) ? capture.At(0, 0) : 0xFFFFFFFF;
}

// Auto-reset and unsignalled at first: one Set lets one wait through, and a Set that comes before
// the wait is kept for it.
ScriptEvent::ScriptEvent(const wchar_t* name) : m_event(CreateEventW(nullptr, FALSE, FALSE, name)) {}

ScriptEvent::~ScriptEvent()
{
    if (m_event) CloseHandle(m_event);
}

void ScriptEvent::Set() { SetEvent(m_event); }

std::string FunPresses(int times, int gapMs)
{
    std::string steps;
    // FunPresses(2, 100) waits 100 after the first release and 500 after the second; a single
    // press has only the 500.
    for (int press = 1; press <= times; ++press)
        steps += "press fun\nrelease\nwait " + std::to_string(press == times ? 500 : gapMs) + "\n";
    return steps;
}

namespace {

std::wstring EventName(const std::string& prefix, const char* step)
{
    const std::string name = prefix + step;
    // Widens char by char, which is right for ASCII names only.
    return std::wstring(name.begin(), name.end());
}

}  // namespace

// The events are initialised before prefix_, in the order of their declaration, so their names
// come from the parameter and not from the member.
DoMoveRelease::DoMoveRelease(const std::string& prefix)
    : doGo(EventName(prefix, "_Do").c_str()),
      moveGo(EventName(prefix, "_Move").c_str()),
      releaseGo(EventName(prefix, "_Release").c_str()),
      prefix_(prefix)
{
}

std::string DoMoveRelease::Steps(int dx, int dy) const
{
    return "await " + prefix_ + "_Do\npress do\nawait " + prefix_ + "_Move\nmotion " + std::to_string(dx) +
           " " + std::to_string(dy) + "\nawait " + prefix_ + "_Release\nrelease\n";
}

WhiteBackdrop::WhiteBackdrop(const wchar_t* className)
    : ScreenBackdrop(WHITE_BRUSH, className, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE)
{
}

void WhiteBackdrop::Pump()
{
    // The null window takes in every window of the calling thread, so this must run on the thread
    // that created the backdrop; it returns once the queue is empty.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void ProgramTest::SetUp()
{
    std::error_code made;
    fs::create_directories(program_, made);
    ASSERT_FALSE(made) << made.message();
    for (const char* name : files_) {
        std::error_code error;
        fs::copy_file(kBinaryDir / name, program_ / name, error);
        ASSERT_FALSE(error) << name << ": " << error.message();
    }
}

void ProgramTest::TearDown()
{
    // A test that stopped at a failed assertion can leave its program running. Termination is
    // asynchronous, hence the wait before the handle goes.
    for (HANDLE process : processes_) {
        if (!Exited(process)) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
        }
        CloseHandle(process);
    }
    // The variable belongs to the test process and would be inherited by programs that later tests
    // start.
    SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", nullptr);
}

Program ProgramTest::Start(const wchar_t* exe, const std::wstring& arguments)
{
    Program program;
    const std::wstring path = (program_ / exe).wstring();
    // Quoted so that a path with spaces stays one argument; the string is not const because
    // CreateProcessW may write to its buffer.
    std::wstring command = L"\"" + path + L"\"";
    if (!arguments.empty()) command += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // Under load Wine now and then fails to start a process at the first try (seen on two cores with
    // three test runs beside each other); a few more tries tell that from a program that cannot start.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           program_.wstring().c_str(), &startup, &info)) {
            CloseHandle(info.hThread);
            program.process = info.hProcess;
            program.id = info.dwProcessId;
            // The fixture owns this handle and closes it in TearDown; the returned Program only
            // borrows it.
            processes_.push_back(info.hProcess);
            return program;
        }
        std::fprintf(stderr, "CreateProcess %ls failed (error %lu), try %d\n", path.c_str(), GetLastError(),
                     attempt + 1);
        Sleep(200);
    }
    return program;
}

Program ProgramTest::StartSim(const fs::path& script)
{
    // Must be set before Start, as a child gets its copy of the environment when it is created.
    SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", script.wstring().c_str());
    return Start(L"ClikoraSim.exe");
}

Program ProgramTest::StartSim(const char* scriptName, const std::string& steps)
{
    const fs::path script = program_ / scriptName;
    // The temporary stream is flushed and closed at the end of this statement, before the
    // simulator starts.
    std::ofstream(script) << steps;
    return StartSim(script);
}

void ProgramTest::WriteConfigPastFirstRun(const std::string& sections)
{
    std::ofstream(program_ / "config.ini") << "[UpdateVersion]\r\nIsFirstRun=0\r\n" << sections;
}

HWND ProgramTest::WaitForWindow(const Program& program, const wchar_t* className, bool visible)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindWindowOf(program.id, className);
            // Also stops when the program has ended, so an early exit does not use up the whole
            // start bound.
            return (found != nullptr && (!visible || IsWindowVisible(found))) || Exited(program.process);
        },
        kStartBound, kPoll);
    // Checked again because the wait can also end through the bound or the exit, with found null
    // or still hidden.
    return found != nullptr && (!visible || IsWindowVisible(found)) ? found : nullptr;
}

bool ProgramTest::WaitForWindows(const Program& program,
                                 std::initializer_list<std::pair<HWND*, const wchar_t*>> windows)
{
    return WaitUntil(
        [&] {
            bool all = true;
            for (const auto& [window, className] : windows) {
                *window = FindWindowOf(program.id, className);
                // No early break: each round looks up all the windows afresh, and after a false
                // result some of the pointers may be null.
                all = all && *window != nullptr;
            }
            return all;
        },
        kStartBound, kPoll);
}

void ProgramTest::ChooseTrayClose(HWND mainWindow)
{
    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(kTrayClose, 0), 0);
}

bool ProgramTest::WaitForExit(const Program& program)
{
    return WaitUntil([&] { return Exited(program.process); }, kExitBound, kPoll);
}

::testing::AssertionResult ProgramTest::EndsFromTheTray(HWND mainWindow, const Program& program)
{
    ChooseTrayClose(mainWindow);
    if (!WaitForExit(program)) return ::testing::AssertionFailure() << "still running after the tray's close";
    const DWORD code = ExitCode(program.process);
    if (code != 0) return ::testing::AssertionFailure() << "ended with " << code;
    return ShutdownLogged();
}

::testing::AssertionResult ProgramTest::ShutdownLogged()
{
    // The last shutdown in the folder's log: the link first, then the windows' threads, each line kept.
    const std::string log = LogText(program_);
    // The log can hold several runs, so the search starts at the last shutdown; each later find
    // goes on from the previous match, which enforces the order.
    size_t at = log.rfind("ExitKMBControler() Statr");
    if (at == std::string::npos) return ::testing::AssertionFailure() << "no shutdown logged:\n" << log;
    for (const char* line : {"DeleteBlankScreen", "CreateBlankScreenThread() End"}) {
        at = log.find(line, at);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order:\n" << log;
        }
    }
    // Searched from the shutdown's start again, so this line may stand before or after the two
    // above.
    if (log.find("CMainPageUI::CreateModelThread Exit", log.rfind("ExitKMBControler() Statr")) ==
        std::string::npos)
        return ::testing::AssertionFailure() << "the message-box thread's end missing:\n" << log;
    return ::testing::AssertionSuccess();
}
