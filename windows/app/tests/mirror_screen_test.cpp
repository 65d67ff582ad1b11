#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/TempFolder.h"
#include "windows/app/functions/MirrorScreen.h"
#include "windows/app/tests/ImportHook.h"
#include "windows/app/tests/NoticeTestSupport.h"

namespace {

constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\CommandPipe";

using CreateNamedPipeProc = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                            LPSECURITY_ATTRIBUTES);
using ConnectNamedPipeProc = BOOL(WINAPI*)(HANDLE, LPOVERLAPPED);
using CloseHandleProc = BOOL(WINAPI*)(HANDLE);

// What the hooks below see and do; one test at a time sets them.
struct PipeHooks {
    CreateNamedPipeProc create = nullptr;
    ConnectNamedPipeProc connect = nullptr;
    CloseHandleProc close = nullptr;
    // Another server holds the name: a first-instance-only call fails, as on Windows.
    std::atomic<bool> nameHeld{false};
    std::atomic<HANDLE> commandPipe{nullptr};
    std::atomic<OVERLAPPED*> connecting{nullptr};
    std::atomic<int> closedPipes{0};
    std::atomic<int> closedWithPendingIo{0};
} g_pipeHooks;

HANDLE WINAPI HookedCreateNamedPipe(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD instances,
                                    DWORD outSize, DWORD inSize, DWORD timeout,
                                    LPSECURITY_ATTRIBUTES security)
{
    const bool command = name && _wcsicmp(name, kPipeName) == 0;
    if (command && g_pipeHooks.nameHeld && (openMode & FILE_FLAG_FIRST_PIPE_INSTANCE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE pipe = g_pipeHooks.create(name, openMode, pipeMode, instances, outSize, inSize, timeout, security);
    if (command && pipe != INVALID_HANDLE_VALUE) g_pipeHooks.commandPipe = pipe;
    return pipe;
}

BOOL WINAPI HookedConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped)
{
    if (pipe == g_pipeHooks.commandPipe.load()) g_pipeHooks.connecting = overlapped;
    return g_pipeHooks.connect(pipe, overlapped);
}

// A connect still pending when the command pipe is closed would complete into an overlapped record and
// event that are gone by then. The caller's record still lives here: the hook ends the connect itself.
BOOL WINAPI HookedCloseHandle(HANDLE handle)
{
    HANDLE pipe = g_pipeHooks.commandPipe.load();
    if (handle != nullptr && handle == pipe &&
        g_pipeHooks.commandPipe.compare_exchange_strong(pipe, nullptr)) {
        ++g_pipeHooks.closedPipes;
        OVERLAPPED* connect = g_pipeHooks.connecting.exchange(nullptr);
        if (connect && !HasOverlappedIoCompleted(connect)) {
            ++g_pipeHooks.closedWithPendingIo;
            DWORD bytes = 0;
            CancelIoEx(handle, connect);
            GetOverlappedResult(handle, connect, &bytes, TRUE);
        }
    }
    return g_pipeHooks.close(handle);
}

// Watches the command pipe from its creation to its close.
class WatchedPipes {
public:
    WatchedPipes()
        : m_create("KERNEL32.dll", "CreateNamedPipeW", reinterpret_cast<void*>(&HookedCreateNamedPipe)),
          m_connect("KERNEL32.dll", "ConnectNamedPipe", reinterpret_cast<void*>(&HookedConnectNamedPipe)),
          m_close("KERNEL32.dll", "CloseHandle", reinterpret_cast<void*>(&HookedCloseHandle))
    {
        g_pipeHooks.create = m_create.Original<CreateNamedPipeProc>();
        g_pipeHooks.connect = m_connect.Original<ConnectNamedPipeProc>();
        g_pipeHooks.close = m_close.Original<CloseHandleProc>();
        g_pipeHooks.closedPipes = 0;
        g_pipeHooks.closedWithPendingIo = 0;
    }
    ~WatchedPipes()
    {
        g_pipeHooks.nameHeld = false;
        g_pipeHooks.commandPipe = nullptr;
        g_pipeHooks.connecting = nullptr;
    }
    bool Installed() const { return m_create.Installed() && m_connect.Installed() && m_close.Installed(); }

private:
    ImportHook m_create;
    ImportHook m_connect;
    ImportHook m_close;
};

// The screen-casting program's end: connects as soon as the pipe exists and reads what comes.
class PipeClient {
public:
    PipeClient() : m_thread([this] { Run(); }) {}
    ~PipeClient()
    {
        m_stop = true;
        m_thread.join();
    }
    // Waits for the client to finish; the bytes read and whether it saw the end of the pipe.
    std::string Received()
    {
        m_thread.join();
        m_thread = std::thread([] {});
        return m_bytes;
    }
    int connections = 0;
    bool sawEnd = false;

private:
    void Run()
    {
        // A connection the server gave up on ends without a byte: connect again.
        while (!m_stop && m_bytes.empty()) {
            HANDLE pipe = CreateFileW(kPipeName, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (pipe == INVALID_HANDLE_VALUE) {
                Sleep(1);
                continue;
            }
            char buffer[16];
            DWORD read = 0;
            while (ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0)
                m_bytes.append(buffer, read);
            sawEnd = GetLastError() == ERROR_BROKEN_PIPE || read == 0;
            CloseHandle(pipe);
            if (!m_bytes.empty()) ++connections;
        }
    }

    std::atomic<bool> m_stop{false};
    std::string m_bytes;
    std::thread m_thread;
};

// The client may come after the 100 ms the command waits: try until one gets through.
bool SendUntilDelivered()
{
    for (int i = 0; i < 50; ++i) {
        if (SendMirrorScreenCommand()) return true;
    }
    return false;
}

TEST(MirrorPipe, AListeningProgramGetsOneAndNul)
{
    PipeClient client;
    ASSERT_TRUE(SendUntilDelivered());
    EXPECT_EQ(std::string("1\0", 2), client.Received());
    EXPECT_EQ(1, client.connections);
    EXPECT_TRUE(client.sawEnd);
}

TEST(MirrorPipe, NobodyListeningFailsAndFreesThePipeName)
{
    {
        WatchedPipes watched;
        ASSERT_TRUE(watched.Installed());
        EXPECT_FALSE(SendMirrorScreenCommand());
        EXPECT_EQ(1, g_pipeHooks.closedPipes.load());
        EXPECT_EQ(0, g_pipeHooks.closedWithPendingIo.load()) << "the timed-out connect was not cancelled";
    }
    // The cancelled connect has let go of the only instance: the next command can make it again.
    HANDLE pipe = CreateCommandPipe();
    ASSERT_NE(nullptr, pipe);
    CloseHandle(pipe);
}

TEST(MirrorPipe, AnotherServerHoldingTheNameGetsNothing)
{
    HANDLE squatter = CreateNamedPipeW(kPipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                       PIPE_UNLIMITED_INSTANCES, 1024, 1024, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, squatter);
    HANDLE probe = CreateNamedPipeW(kPipeName, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                    PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 1024, 1024, 0, nullptr);
    // Wine makes a second server's instance despite FILE_FLAG_FIRST_PIPE_INSTANCE: there the hook
    // refuses the flagged call as Windows does, and a call without the flag still reaches the system.
    std::optional<WatchedPipes> asWindows;
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        asWindows.emplace();
        ASSERT_TRUE(asWindows->Installed());
        g_pipeHooks.nameHeld = true;
    }
    EXPECT_EQ(nullptr, CreateCommandPipe());
    EXPECT_FALSE(SendMirrorScreenCommand());
    asWindows.reset();
    CloseHandle(squatter);
}

TEST(MirrorPipe, OnlyTheCurrentUserMayOpenIt)
{
    HANDLE pipe = CreateCommandPipe();
    ASSERT_NE(nullptr, pipe);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, &dacl, nullptr, &descriptor));
    if (dacl == nullptr) {
        LocalFree(descriptor);
        CloseHandle(pipe);
        GTEST_SKIP() << "this system keeps no access list on pipes";
    }
    EXPECT_EQ(1, dacl->AceCount);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, allowed->Header.AceType);

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), size, &size));
    CloseHandle(token);
    EXPECT_TRUE(EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &allowed->SidStart));
    LocalFree(descriptor);
    CloseHandle(pipe);
}

TEST(MirrorScreen, AListeningProgramIsToldWithoutLookingForIt)
{
    LogLines log;
    PipeClient client;
    bool delivered = false;
    std::vector<std::string> lines;
    // A client that comes after the 100 ms finds no pipe; the next try reaches it.
    for (int i = 0; i < 50 && !delivered; ++i) {
        MirrorScreen();
        lines = log.Take();
        delivered = !lines.empty() && lines.back() == "MirrorScreen SendMirrorScreenCommand Successful";
    }
    const std::vector<std::string> expected = {"MirrorScreen Begin", "SendMirrorScreenCommand Send Sucessful",
                                               "MirrorScreen SendMirrorScreenCommand Successful"};
    EXPECT_EQ(expected, lines);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(std::string("1\0", 2), client.Received());
}

BOOL WINAPI NoSpecialFolder(HWND, LPWSTR, int, BOOL) { return FALSE; }

// Without the application-data folder there is no program file to check or start, even while a
// program of that name runs: the user is told it is not found.
TEST(MirrorScreen, WithoutTheApplicationDataFolderTheProgramIsNotFound)
{
    // A process named as the screen-casting program: a copy of this one, never let run.
    TempFolder folder;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring copy = folder.wstring(L"LumavexionSoftware.exe");
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + copy + L"\"";
    ASSERT_TRUE(CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, nullptr, &startup, &process));

    std::vector<std::string> lines;
    {
        ImportHook noFolder("SHELL32.dll", "SHGetSpecialFolderPathW",
                            reinterpret_cast<void*>(&NoSpecialFolder));
        EXPECT_TRUE(noFolder.Installed());
        LogLines log;
        MirrorScreen();
        lines = log.Take();
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    const std::vector<std::string> expected = {"MirrorScreen Begin", "SendMirrorScreenCommand Send Failed",
                                               "MirrorScreen SHGetSpecialFolderPath Failed",
                                               "MirrorScreen Not Find Lumavexon", "MirrorScreen End"};
    EXPECT_EQ(expected, lines);
}

TEST(MirrorScreen, VersionCheck)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_FALSE(IsLumavexionVersionLower(self)) << "this program carries 2.4.4.17";
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_TRUE(IsLumavexionVersionLower((std::wstring(system) + L"\\no-such-file.exe").c_str()));
}

}  // namespace
