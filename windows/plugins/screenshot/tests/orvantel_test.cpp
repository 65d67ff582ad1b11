// Orvantel.dll over a desktop of known content: the test covers the display with a pattern in which
// every pixel has its own colour, selects with the mouse and reads the saved PNG back.
#include "windows/plugins/screenshot/Orvantel.h"

#include <gtest/gtest.h>
#include <windows.h>

// These need the Windows types first.
#include <gdiplus.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/TempFolder.h"
#include "windows/ui/tests/MessagePump.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

// Packs a screen position into a colour 0x00RRGGBB. Red and green take the low eight bits of x and
// y; blue takes the bits above them, x in its upper half and y in its lower. For (700, 400), which
// is 0x2BC and 0x190, this gives 0xBC9021. No two positions share a colour as long as both
// coordinates stay below 4096, and the top byte stays zero.
DWORD PatternAt(int x, int y)
{
    return (static_cast<DWORD>(x & 0xFF) << 16) | (static_cast<DWORD>(y & 0xFF) << 8) |
           static_cast<DWORD>(((x >> 8) << 4) | (y >> 8));
}

// Folder of the running test program, without a closing backslash. A null module handle stands for
// the executable, so the library can be loaded by its full path instead of through the DLL search
// order.
std::wstring ModuleDir()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L'\\'));
}

// Guards g_events: a capture runs on a thread of its own while the test thread polls the list.
std::mutex g_eventsLock;
std::vector<int> g_events;

int RecordEvent(int event)
{
    std::lock_guard<std::mutex> guard(g_eventsLock);
    g_events.push_back(event);
    return 1;
}

// Returns a copy taken under the lock, so callers can compare it at leisure while more events
// arrive.
std::vector<int> Events()
{
    std::lock_guard<std::mutex> guard(g_eventsLock);
    return g_events;
}

// The Pictures folder of this user, pointed at a fresh folder through the shell's per-user folder
// key for as long as it lives.
class PicturesRedirect {
public:
    // Keeps the old value with its type and byte length before overwriting it, because the
    // destructor has to put back exactly what was there. The temporary folder is a member, so it
    // exists before this body runs.
    PicturesRedirect()
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key,
                        nullptr);
        DWORD size = sizeof(m_previous);
        m_hadPrevious = RegQueryValueExW(m_key, kValue, nullptr, &m_type, reinterpret_cast<BYTE*>(m_previous),
                                         &size) == ERROR_SUCCESS;
        m_previousSize = size;
        std::wstring path = m_folder.wstring();
        // The registry counts a string in bytes with its closing null: a path of 20 characters is
        // written as 42 bytes.
        RegSetValueExW(m_key, kValue, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }
    ~PicturesRedirect()
    {
        // A value that was there gets its own type back; one that was not is deleted, not left
        // pointing at the temporary folder.
        if (m_hadPrevious)
            RegSetValueExW(m_key, kValue, 0, m_type, reinterpret_cast<const BYTE*>(m_previous),
                           m_previousSize);
        else
            RegDeleteValueW(m_key, kValue);
        RegCloseKey(m_key);
    }
    PicturesRedirect(const PicturesRedirect&) = delete;
    PicturesRedirect& operator=(const PicturesRedirect&) = delete;

    const TempFolder& Folder() const { return m_folder; }
    // Lists the folder's top level only, in no particular order, so tests check the count before
    // they look at files[0].
    std::vector<std::filesystem::path> Files() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            files.push_back(entry.path());
        return files;
    }

private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* kValue = L"My Pictures";
    TempFolder m_folder;
    HKEY m_key = nullptr;
    bool m_hadPrevious = false;
    DWORD m_type = REG_EXPAND_SZ;
    wchar_t m_previous[MAX_PATH * 2] = {};
    DWORD m_previousSize = 0;
};

// Paints the window from the bitmap whose handle the owner stored in GWLP_USERDATA. The bitmap
// still belongs to DesktopWindow; this only borrows it for a paint.
LRESULT CALLBACK PatternProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Claims that the background is erased, so that Windows draws no brush colour before the
    // bitmap is copied.
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        auto* bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT rc;
        GetClientRect(hwnd, &rc);
        BitBlt(dc, 0, 0, rc.right, rc.bottom, memory, 0, 0, SRCCOPY);
        // The bitmap must leave the memory DC before the DC goes, since GDI does not delete a
        // bitmap that is still selected into one.
        SelectObject(memory, old);
        DeleteDC(memory);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A top-most window over the whole display: the pattern, or one solid colour.
class DesktopWindow {
public:
    // The default 0xFFFFFFFF asks for the pattern. It cannot be mistaken for a solid colour of the
    // form 0x00RRGGBB, whose top byte is zero. Construct and destroy the object on the same
    // thread, the one that pumps messages.
    explicit DesktopWindow(RECT rc, DWORD solid = 0xFFFFFFFF)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PatternProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvantelTestDesktop";
        RegisterClassExW(&wc);
        const int w = rc.right - rc.left;
        const int h = rc.bottom - rc.top;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        // A negative height stores the rows from top to bottom, so pixels[y * w + x] is the pixel
        // seen at (x, y). At 32 bits a pixel the rows need no padding.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto* pixels = static_cast<DWORD*>(bits);
        // The pattern follows screen coordinates, not window ones, so a window away from the
        // origin still shows at each point what PatternAt gives for that point.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[y * w + x] = solid != 0xFFFFFFFF ? solid : PatternAt(rc.left + x, rc.top + y);
        m_hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, rc.left,
                                 rc.top, w, h, nullptr, nullptr, wc.hInstance, nullptr);
        // Has to come before the window is shown: PatternProc takes the bitmap from here for the
        // first paint.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_bitmap));
        ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
        SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        UpdateWindow(m_hwnd);
        PumpFor(200);
    }
    ~DesktopWindow()
    {
        // The window goes before the bitmap, as a paint in between would select a deleted handle.
        DestroyWindow(m_hwnd);
        DeleteObject(m_bitmap);
        PumpFor(50);
    }
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    HWND Handle() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
    HBITMAP m_bitmap = nullptr;
};

// Finds every visible top-level window of the capture's class. The callback returns TRUE even
// after a match so that the enumeration goes on, which lets a test tell one capture window from
// two.
std::vector<HWND> CaptureWindows()
{
    std::vector<HWND> found;
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (wcscmp(name, ORVANTEL_WINDOW_CLASS) == 0 && IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Reads one pixel as displayed, through a rectangle one pixel wide and high. When the capture
// fails the result is 0xFFFFFFFF, which no pattern pixel equals, so a comparison with the pattern
// fails too.
DWORD ScreenPixel(int x, int y)
{
    ScreenCapture shot;
    RECT rc{x, y, x + 1, y + 1};
    return shot.FromRect(rc) ? shot.At(0, 0) : 0xFFFFFFFF;
}

// Moves the pointer to a pixel of the primary display, with a button change when flags names one.
// Absolute input runs over 65536 steps per axis. On a display 1920 wide, x = 301 becomes 10275,
// which maps back to 301; rounding down would give 10274 and land on 300.
void MouseTo(int x, int y, DWORD flags)
{
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Rounded up, so that the system's x * w / 65536 lands on the pixel itself.
    input.mi.dx = (x * 65536 + w - 1) / w;
    input.mi.dy = (y * 65536 + h - 1) / h;
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
    SendInput(1, &input, sizeof(input));
}

// Sends press and release in a single call, so no other input can slip in between. The key goes to
// whichever window has the keyboard focus.
void PressKey(WORD vk)
{
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = vk;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// Runs each capture on m_capture while the test thread keeps pumping messages for the desktop
// windows it owns. m_result and m_done carry the outcome across, and the Pictures folder stays
// redirected from before SetUp until after TearDown.
class OrvantelTest : public ::testing::Test {
protected:
    // Null when the export is missing; SetUp checks the four results together.
    void* Proc(const char* name) { return reinterpret_cast<void*>(GetProcAddress(m_module, name)); }

    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr), Gdiplus::Ok);
        m_module = LoadLibraryW((ModuleDir() + L"\\Orvantel.dll").c_str());
        ASSERT_NE(m_module, nullptr);
        setCallback = reinterpret_cast<SetCallBackFunctionProc>(Proc("SetCallBackFunction"));
        snapshot = reinterpret_cast<SnapshotProc>(Proc("Snapshot"));
        showSnapshot = reinterpret_cast<ShowSnapshotProc>(Proc("ShowSnapshot"));
        cancelSnapshot = reinterpret_cast<CancelSnapshotProc>(Proc("CancelSnapshot"));
        ASSERT_TRUE(setCallback && snapshot && showSnapshot && cancelSnapshot);
        {
            // The list is global and outlives each test, so events from an earlier one have to go.
            std::lock_guard<std::mutex> guard(g_eventsLock);
            g_events.clear();
        }
        setCallback(&RecordEvent);

        PWSTR folder = nullptr;
        // Asks the shell itself where Pictures is. If the redirect had not taken effect, captures
        // would be written into the user's own folder, so the test stops here.
        ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &folder)));
        std::wstring pictures(folder);
        CoTaskMemFree(folder);
        ASSERT_EQ(std::filesystem::path(pictures), pictures_.Folder().path())
            << "Pictures folder not redirected";
        screen_ = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }

    void TearDown() override
    {
        // True only when a test left early with its capture still up. Destroying a joinable
        // std::thread ends the process, so the capture is cancelled and joined first.
        if (m_capture.joinable()) {
            cancelSnapshot();
            PumpUntil([this] { return m_done.load(); }, 5000);
            m_capture.join();
        }
        if (m_gdiplus) Gdiplus::GdiplusShutdown(m_gdiplus);
    }

    // Snapshot on a thread of its own, as the program runs it; true once its window is up.
    bool StartCapture()
    {
        // Reset before the thread starts, or the end of an earlier capture in the same test would
        // pass for the end of this one.
        m_done = false;
        // The result is stored before the flag, so whoever sees m_done set also sees the final
        // m_result.
        m_capture = std::thread([this] {
            m_result = snapshot();
            m_done = true;
        });
        // Waits for both the first event and a visible window. A test that captures twice must
        // empty g_events in between, otherwise an old event satisfies the first half.
        return PumpUntil([] { return !Events().empty() && !CaptureWindows().empty(); }, 5000);
    }

    // Pumps this thread (the desktop windows' own) until Snapshot has returned.
    bool WaitCaptureEnd()
    {
        bool ended = PumpUntil([this] { return m_done.load(); }, 5000);
        // After a timeout the thread stays joinable, and TearDown cancels and joins it.
        if (ended) m_capture.join();
        return ended;
    }

    PicturesRedirect pictures_;
    RECT screen_{};
    SetCallBackFunctionProc setCallback = nullptr;
    SnapshotProc snapshot = nullptr;
    ShowSnapshotProc showSnapshot = nullptr;
    CancelSnapshotProc cancelSnapshot = nullptr;
    std::atomic<bool> m_done{false};
    // Starts at a value that Snapshot does not return, so a result that was never written cannot
    // pass for a real one.
    std::atomic<int> m_result{-2};

private:
    ULONG_PTR m_gdiplus = 0;
    HMODULE m_module = nullptr;
    std::thread m_capture;
};

// Drags from (301, 211) to (541, 377) and compares the saved file with the pattern pixel by pixel.
// The display has to reach beyond (900, 700) for the points probed here.
TEST_F(OrvantelTest, DraggedRegionIsSavedFromTheFrozenScreen)
{
    DesktopWindow desktop(screen_);
    // Makes sure the pattern is really on screen, since every later comparison depends on it.
    ASSERT_EQ(ScreenPixel(700, 400), PatternAt(700, 400));
    ASSERT_TRUE(StartCapture());
    // What the capture shows is the frozen desktop, with the selection framed while dragging.
    const POINT from{301, 211};
    const POINT to{541, 377};
    MouseTo(from.x, from.y, 0);
    MouseTo(from.x, from.y, MOUSEEVENTF_LEFTDOWN);
    MouseTo((from.x + to.x) / 2, (from.y + to.y) / 2, 0);
    MouseTo(to.x, to.y, 0);
    // The frame goes round the rectangle that the mouse spans.
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(400, from.y) != PatternAt(400, from.y); }, 3000));
    // One point inside the selection and one outside it: both keep the plain pattern, so the
    // capture neither tints nor dims the picture while dragging.
    EXPECT_EQ(ScreenPixel(400, 300), PatternAt(400, 300));
    EXPECT_EQ(ScreenPixel(900, 700), PatternAt(900, 700));
    ScreenCapture shot;
    if (shot.FromRect(screen_)) shot.SavePng(L"orvantel_selecting.png");
    MouseTo(to.x, to.y, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitCaptureEnd());
    EXPECT_EQ(m_result.load(), 1);
    // The events are compared in the order they arrived; COMPLETE comes last although its number
    // is lower than those of the two save events.
    EXPECT_EQ(Events(), (std::vector<int>{KMB_SCREEN_SHOT_INI, KMB_SCREEN_SHOT_SAVE_BEGIN,
                                          KMB_SCREEN_SHOT_SAVE_END, KMB_SCREEN_SHOT_COMPLETE}));
    EXPECT_TRUE(CaptureWindows().empty());

    auto files = pictures_.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(files[0].filename().wstring().rfind(L"Screenshot ", 0), 0u);
    Gdiplus::Bitmap saved(files[0].wstring().c_str());
    ASSERT_EQ(saved.GetLastStatus(), Gdiplus::Ok);
    // The width is 541 - 301 = 240 and the height 377 - 211 = 166: the column and row of the
    // release point are not part of the picture.
    ASSERT_EQ(static_cast<int>(saved.GetWidth()), to.x - from.x);
    ASSERT_EQ(static_cast<int>(saved.GetHeight()), to.y - from.y);
    int wrong = 0;
    for (int y = 0; y < to.y - from.y; ++y) {
        for (int x = 0; x < to.x - from.x; ++x) {
            Gdiplus::Color color;
            saved.GetPixel(x, y, &color);
            // The mask drops alpha, which PatternAt leaves at zero. Pixel (0, 0) of the file has
            // to be PatternAt(301, 211) = 0x2DD310, so a selection shifted by a single pixel shows
            // up as well.
            if ((color.GetValue() & 0xFFFFFF) != PatternAt(from.x + x, from.y + y)) {
                // Only the first difference is described; the others are just counted, as a
                // shifted picture could differ in all 39840 pixels.
                if (wrong++ == 0)
                    ADD_FAILURE() << std::hex << "first differing pixel " << x << "," << y << ": 0x"
                                  << color.GetValue() << " instead of 0x"
                                  << PatternAt(from.x + x, from.y + y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Ends a half-finished selection in two ways, by key and by call, and expects the same from both:
// result 0, no file, no window and no event after the first.
TEST_F(OrvantelTest, EscapeAndCancelSaveNothing)
{
    DesktopWindow desktop(screen_);
    struct Case {
        const char* name;
        bool escape;
    };
    for (const Case& c : {Case{"escape key", true}, Case{"CancelSnapshot", false}}) {
        SCOPED_TRACE(c.name);
        {
            // StartCapture waits for a non-empty list, so each round has to begin with an empty
            // one.
            std::lock_guard<std::mutex> guard(g_eventsLock);
            g_events.clear();
        }
        ASSERT_TRUE(StartCapture());
        // A press half-way into a selection is dropped too.
        MouseTo(100, 100, 0);
        MouseTo(100, 100, MOUSEEVENTF_LEFTDOWN);
        MouseTo(300, 300, 0);
        if (c.escape)
            PressKey(VK_ESCAPE);
        else
            EXPECT_EQ(cancelSnapshot(), 1);
        ASSERT_TRUE(WaitCaptureEnd());
        // The button is still down after the capture has gone; without this release it would stay
        // down for the next round.
        MouseTo(300, 300, MOUSEEVENTF_LEFTUP);
        EXPECT_EQ(m_result.load(), 0);
        EXPECT_EQ(Events(), std::vector<int>{KMB_SCREEN_SHOT_INI});
        EXPECT_TRUE(pictures_.Files().empty());
        EXPECT_TRUE(CaptureWindows().empty());
    }
    // Without a capture there is nothing to cancel or show.
    EXPECT_EQ(cancelSnapshot(), 0);
    EXPECT_EQ(showSnapshot(), 0);
}

// Covers a running capture with another top-most window, then checks that a second Snapshot is
// turned away and that ShowSnapshot uncovers the first.
TEST_F(OrvantelTest, ShowSnapshotBringsTheCaptureToTheFrontAndASecondCaptureIsRefused)
{
    DesktopWindow desktop(screen_);
    ASSERT_TRUE(StartCapture());
    HWND capture = CaptureWindows().front();
    // Another top-most window over the capture's middle.
    DesktopWindow cover(RECT{800, 400, 1100, 700}, 0x00FF00);
    // (950, 550) is the centre of the cover. Its pattern colour is 0xB62632, so green there means
    // that the cover lies on top.
    ASSERT_TRUE(PumpUntil([] { return ScreenPixel(950, 550) == 0x00FF00; }, 3000));

    // Called on the test thread itself, which works because a refused call returns at once instead
    // of staying for a whole capture.
    EXPECT_EQ(snapshot(), -1);
    EXPECT_EQ(CaptureWindows().size(), 1u);

    EXPECT_EQ(showSnapshot(), 1);
    EXPECT_TRUE(PumpUntil([] { return ScreenPixel(950, 550) == PatternAt(950, 550); }, 3000));
    // The pixel alone could also come from the desktop window, which shows the same pattern; this
    // tells the two apart.
    EXPECT_EQ(WindowFromPoint(POINT{950, 550}), capture);
    ScreenCapture shot;
    if (shot.FromRect(screen_)) shot.SavePng(L"orvantel_front.png");

    EXPECT_EQ(cancelSnapshot(), 1);
    ASSERT_TRUE(WaitCaptureEnd());
    // Neither the refused call nor ShowSnapshot adds an event.
    EXPECT_EQ(Events(), std::vector<int>{KMB_SCREEN_SHOT_INI});
}

}  // namespace
