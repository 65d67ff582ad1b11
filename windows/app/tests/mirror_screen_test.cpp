#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "windows/app/functions/MirrorScreen.h"
#include "windows/app/tests/NoticeTestSupport.h"

namespace {

constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\CommandPipe";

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
    EXPECT_FALSE(SendMirrorScreenCommand());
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
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        CloseHandle(squatter);
        GTEST_SKIP()
            << "this system lets a second server make an instance despite FILE_FLAG_FIRST_PIPE_INSTANCE";
    }
    EXPECT_EQ(nullptr, CreateCommandPipe());
    EXPECT_FALSE(SendMirrorScreenCommand());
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
