// Hook.dll under real input: keys injected with SendInput while a window of this test holds the
// focus, watched both through the library's callback and in the window itself.
#include "windows/plugins/hook/Hook.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testing/ImportHook.h"
#include "testing/TempFolder.h"
#include "windows/ui/tests/KeyInput.h"
#include "windows/ui/tests/MessagePump.h"

namespace {

std::wstring ModuleDir()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L'\\'));
}

struct Seen {
    DWORD thread;
    int code;
    WPARAM message;
    DWORD vk;
};

// Only the test thread touches these: the callback must run there.
std::vector<Seen> g_seen;
std::vector<std::pair<UINT, WPARAM>> g_windowKeys;

int Record(int code, WPARAM message, LPARAM record)
{
    g_seen.push_back({GetCurrentThreadId(), code, message,
                      reinterpret_cast<const KBDLLHOOKSTRUCT*>(record)->vkCode});
    // Asks to swallow the key: the library must pass it on anyway.
    return 1;
}

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        g_windowKeys.emplace_back(msg, wParam);
        return 0;
    // Keeps Alt from opening the (absent) menu, which would run a modal loop.
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSCOMMAND:
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

bool WindowGot(UINT msg, WPARAM vk)
{
    for (const auto& key : g_windowKeys) {
        if (key.first == msg && key.second == vk) {
            return true;
        }
    }
    return false;
}

bool HookSaw(DWORD vk)
{
    for (const Seen& s : g_seen) {
        if (s.vk == vk) {
            return true;
        }
    }
    return false;
}

class HookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        g_windowKeys.clear();
        module_ = LoadLibraryW((ModuleDir() + L"\\Hook.dll").c_str());
        ASSERT_NE(module_, nullptr);
        setHook_ = reinterpret_cast<SetHookProc>(Proc("SetHook"));
        setFlag_ = reinterpret_cast<SetIsPressFunAndUpProc>(Proc("SetIsPressFunAndUp"));
        release_ = reinterpret_cast<ReleaseHookProc>(Proc("ReleaseHook"));
        ASSERT_NE(setHook_, nullptr);
        ASSERT_NE(setFlag_, nullptr);
        ASSERT_NE(release_, nullptr);

        WNDCLASSW wc{};
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HookTestWindow";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"hook test",
                                  WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                  wc.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        SetForegroundWindow(window_);
        SetFocus(window_);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window_; }, 5000));
    }

    void TearDown() override
    {
        if (release_) {
            release_();
        }
        PumpFor(50);
        if (window_) {
            DestroyWindow(window_);
        }
        if (module_) {
            FreeLibrary(module_);
        }
    }

    void* Proc(const char* name) { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }

    // Sends the strokes and runs messages until the window has the key-down of last.
    void SendAndSettle(const std::vector<KeyStroke>& strokes, UINT lastMsg, WORD lastVk)
    {
        ASSERT_TRUE(SendKeyStrokes(strokes));
        ASSERT_TRUE(PumpUntil([&] { return WindowGot(lastMsg, lastVk); }, 5000));
        // The hook's post may trail the window's own message; give it its chance.
        PumpUntil([&] { return HookSaw(lastVk); }, 2000);
    }

    HMODULE module_ = nullptr;
    SetHookProc setHook_ = nullptr;
    SetIsPressFunAndUpProc setFlag_ = nullptr;
    ReleaseHookProc release_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(HookTest, EveryKeyDownReachesCallbackOnCallerThreadAndStillReachesWindow)
{
    ASSERT_EQ(setHook_(Record), 1);

    struct Case {
        WORD vk;
        bool withAlt;
        WPARAM message;
    };
    const Case cases[] = {
        {'A', false, WM_KEYDOWN},
        {VK_F5, false, WM_KEYDOWN},
        {VK_RETURN, false, WM_KEYDOWN},
        {'B', true, WM_SYSKEYDOWN},
        {VK_F7, true, WM_SYSKEYDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        g_seen.clear();
        g_windowKeys.clear();
        std::vector<KeyStroke> strokes;
        if (c.withAlt) {
            strokes.push_back({VK_MENU, false});
        }
        strokes.push_back({c.vk, false});
        strokes.push_back({c.vk, true});
        if (c.withAlt) {
            strokes.push_back({VK_MENU, true});
        }
        const UINT windowMsg = static_cast<UINT>(c.message);
        SendAndSettle(strokes, windowMsg, c.vk);

        // Key-downs only: Alt itself counts (as a system key-down), no key-up does.
        ASSERT_EQ(g_seen.size(), c.withAlt ? 2u : 1u);
        const Seen& key = g_seen.back();
        EXPECT_EQ(key.vk, c.vk);
        EXPECT_EQ(key.message, c.message);
        if (c.withAlt) {
            EXPECT_TRUE(g_seen.front().vk == VK_MENU || g_seen.front().vk == VK_LMENU)
                << g_seen.front().vk;
            EXPECT_EQ(g_seen.front().message, static_cast<WPARAM>(WM_SYSKEYDOWN));
        }
        for (const Seen& s : g_seen) {
            EXPECT_EQ(s.code, HC_ACTION);
            EXPECT_EQ(s.thread, GetCurrentThreadId());
        }
        // The callback returned 1 and the key arrived all the same.
        EXPECT_TRUE(WindowGot(windowMsg, c.vk));
    }
}

TEST_F(HookTest, AfterReleaseCallbackSeesNothingAndHookingAgainWorks)
{
    ASSERT_EQ(setHook_(Record), 1);
    release_();
    SendAndSettle({{'C', false}, {'C', true}}, WM_KEYDOWN, 'C');
    EXPECT_TRUE(g_seen.empty());

    ASSERT_EQ(setHook_(Record), 1);
    SendAndSettle({{'D', false}, {'D', true}}, WM_KEYDOWN, 'D');
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].vk, static_cast<DWORD>('D'));
}

TEST_F(HookTest, CallsInAnyOrderAreSafeAndDeliverEachKeyOnce)
{
    release_();
    setFlag_(true);
    ASSERT_EQ(setHook_(Record), 1);
    ASSERT_EQ(setHook_(Record), 1);
    SendAndSettle({{'E', false}, {'E', true}}, WM_KEYDOWN, 'E');
    // Two SetHook calls must not mean two hooks.
    PumpFor(200);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].vk, static_cast<DWORD>('E'));

    // The flag is stored only: delivery is unchanged either way.
    setFlag_(false);
    SendAndSettle({{'F', false}, {'F', true}}, WM_KEYDOWN, 'F');
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].vk, static_cast<DWORD>('F'));

    release_();
    release_();
    ASSERT_EQ(setHook_(nullptr), 0);
}

// Stands in for the system's PostMessageW in the library: refuses as many posts as asked, then passes
// them on.
using PostMessageWProc = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
std::atomic<int> g_postsToRefuse{0};
PostMessageWProc g_systemPost = nullptr;

BOOL WINAPI RefusingPost(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (g_postsToRefuse.load() > 0) {
        --g_postsToRefuse;
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return g_systemPost(window, msg, wParam, lParam);
}

TEST_F(HookTest, AKeyWhosePostFailsLeavesNoRecordForTheNextKey)
{
    ImportHook post(module_, "user32.dll", "PostMessageW", reinterpret_cast<void*>(&RefusingPost));
    ASSERT_TRUE(post.Installed());
    g_systemPost = post.Original<PostMessageWProc>();
    ASSERT_EQ(setHook_(Record), 1);

    // The system refuses the post of I's key-down (a full queue): J's message must carry J.
    g_postsToRefuse = 1;
    ASSERT_TRUE(SendKeyStrokes({{'I', false}, {'I', true}}));
    ASSERT_TRUE(PumpUntil([] { return WindowGot(WM_KEYDOWN, 'I'); }, 5000));
    ASSERT_EQ(g_postsToRefuse.load(), 0);
    SendAndSettle({{'J', false}, {'J', true}}, WM_KEYDOWN, 'J');
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].vk, static_cast<DWORD>('J'));
    release_();
}

std::set<std::wstring> FilesIn(const std::filesystem::path& dir)
{
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().wstring());
    }
    return names;
}

TEST_F(HookTest, KeyPressesAreWrittenNowhere)
{
    TempFolder workDir;
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(workDir.wstring().c_str()));
    const std::set<std::wstring> programFiles = FilesIn(ModuleDir());

    ASSERT_EQ(setHook_(Record), 1);
    SendAndSettle({{'G', false}, {'G', true}, {'H', false}, {'H', true}}, WM_KEYDOWN, 'H');
    release_();
    EXPECT_EQ(g_seen.size(), 2u);

    SetCurrentDirectoryW(before);
    EXPECT_TRUE(std::filesystem::is_empty(workDir.path()));
    EXPECT_EQ(FilesIn(ModuleDir()), programFiles);
}

}  // namespace
