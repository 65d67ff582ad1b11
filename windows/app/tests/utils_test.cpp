/*
 * Checks the Windows utility helpers against fixed answers: calendar arithmetic, text and path
 * conversion, decimal parsing, image scaling and encoding, bitmap extraction, window styles and
 * the tray icon. Many tests pass literal input and compare the result with a value worked out by
 * hand, while the file, GDI and shell tests read the outcome back through a second route, such as
 * raw file bytes or a direct Win32 call. Two tests change state that outlives them, the clock
 * source and the tray icon's deleted-for-good state, so each puts it back before it ends.
 */
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/KMBClock.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/DateUtils.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/util/WindowUtils.h"

namespace {

TEST(Dates, DiffDaysCountsCalendarDays)
{
    // Months and days may be padded or not, and the result is signed: b before a gives a negative
    // count. From 2024-2-28 to 2024-3-1 is 2 because of the leap day, while the same dates in 2023
    // give 1.
    struct Case {
        const char* a;
        const char* b;
        int days;
    };
    const Case cases[] = {
        {"2024-2-28", "2024-3-1", 2},     {"2023-2-28", "2023-3-1", 1},  {"2024-03-07", "2024-3-14", 7},
        {"2024-3-1", "2024-2-28", -2},    {"2023-12-31", "2024-1-1", 1}, {"2024-3-7", "2024-3-7", 0},
        {"2024-3-31", "2024-10-31", 214},
    };
    for (const Case& c : cases) EXPECT_EQ(c.days, DiffDays(c.a, c.b)) << c.a << " -> " << c.b;
    EXPECT_EQ(7, DiffDays(L"2024-3-7", L"2024-3-14"));
}

TEST(Dates, AddDaysAddsEightHoursForTheUtcPlus8Date)
{
    time_t start = MakeDate(2024, 3, 7);
    // 28800 seconds is the eight-hour shift, added once per call and not once per day.
    EXPECT_EQ(start + 7 * 86400 + 28800, AddDays(start, 7));
    EXPECT_EQ(2 * 86400, MakeDate(2024, 3, 1) - MakeDate(2024, 2, 28));
}

TEST(Dates, NowComesFromTheClockSeam)
{
    class Fixed : public KMBClockSource {
    public:
        uint64_t NowMs() override { return 0; }
        // The 123 ms must be dropped, not rounded, by GetNowTime. Noon UTC is 20:00 at UTC+8,
        // still the same date, so the expected text does not sit near a day boundary.
        int64_t WallMs() override { return 1709812800123LL; }  // 2024-03-07 12:00:00.123 UTC
        void SleepMs(uint32_t) override {}
    } clock;
    KMBSetClockSource(&clock);
    EXPECT_EQ(1709812800, GetNowTime());
    EXPECT_EQ("2024-3-7", TodayText());
    // The clock is a local object, so it must be detached before the test returns or the global
    // source would dangle. The checks above are EXPECTs, which carry on after a failure, so this
    // line is still reached.
    KMBSetClockSource(nullptr);
}

TEST(Text, Conversions)
{
    EXPECT_EQ(L"\x4E2D\x6587", Utf8ToWide("\xE4\xB8\xAD\xE6\x96\x87"));
    EXPECT_EQ(L"", Utf8ToWide(static_cast<const char*>(nullptr)));
    EXPECT_EQ("\xE4\xB8\xAD\xE6\x96\x87 http://a", WideToUtf8(L"\x4E2D\x6587 http://a"));
    EXPECT_EQ("", WideToUtf8(L""));
    EXPECT_EQ("config.ini", WideToAnsi(L"config.ini"));
    EXPECT_EQ(L"config.ini", AnsiToWide("config.ini"));
    EXPECT_EQ("", WideToAnsi(static_cast<const wchar_t*>(nullptr)));

    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir = GetModuleDir();
    ASSERT_FALSE(dir.empty());
    // The directory comes without its trailing backslash. The next checks prove it is cut at the
    // last separator: the path continues with one backslash, and none follows it.
    EXPECT_NE(L'\\', dir.back());
    EXPECT_EQ(0, wcsncmp(path, dir.c_str(), dir.size()));
    EXPECT_EQ(L'\\', path[dir.size()]);
    EXPECT_EQ(nullptr, wcschr(path + dir.size() + 1, L'\\'));
    // Four wide characters hold three plus the terminator, too few for the module's directory, so
    // the call must report failure.
    wchar_t small[4];
    EXPECT_FALSE(GetModuleDir(small, 4));
}

// The narrow file calls reach a folder whatever its name: by the name itself where the code page holds
// it, else by its short form.
TEST(Text, PathToAnsiReachesFoldersTheCodePageCannotName)
{
    TempFolder temp;
    std::string ansi;
    ASSERT_TRUE(PathToAnsi(temp.wstring(), &ansi));
    EXPECT_EQ(temp.wstring(), AnsiToWide(ansi)) << "a name the code page holds stays as it is";

    // Russian, Greek and Thai: no single code page holds all three.
    for (const wchar_t* name : {L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439",
                                L"\x0420\x0443\x0441 \x03A3\x03B5 \x0E01\x0E02 long name.folder"}) {
        SCOPED_TRACE(WideToUtf8(name));
        const std::wstring folder = temp.wstring(name);
        std::string ansiName;
        // Whether the name fits depends on the machine's code page, so both outcomes are handled:
        // a name that fits must come back unchanged, and one that does not must go through the
        // short form.
        const bool fits = WideToAnsiExact(folder.c_str(), &ansiName);
        // A marker value, to show that a failed call leaves the output string alone.
        std::string reached = "untouched";
        if (!fits) {
            EXPECT_FALSE(PathToAnsi(folder, &reached)) << "a missing folder has no short form";
            EXPECT_EQ("untouched", reached);
        }

        // The file system assigns a short name when the folder is created, so the failure check
        // has to run before this and the success check after it. A name outside the code page also
        // needs a volume that generates short names.
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(PathToAnsi(folder, &reached));
        if (fits) {
            EXPECT_EQ(ansiName, reached);
        }
        // The narrow path names that very folder: a file made through it is there by the wide name.
        ASSERT_TRUE(WriteBytes(reached + "\\config.ini", "[S]\nk=1\n"));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\config.ini").c_str()));
    }
    EXPECT_FALSE(PathToAnsi(L"", &ansi));
}

TEST(Text, DecimalParsing)
{
    struct Case {
        const char* text;
        double value;
    };
    // Leading spaces and a sign are accepted, and parsing stops at the first character that does
    // not fit, so "0x10" yields the 0 before the x. Text with no number, including "inf" and
    // "nan", gives 0.
    const Case cases[] = {
        {"1.9", 1.9}, {" -2.5x", -2.5}, {"+3", 3},     {"abc", 0}, {"0x10", 0}, {"inf", 0},
        {"nan", 0},   {".5", 0.5},      {"1e3", 1000}, {"", 0},    {"-", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.value, ParseDecimal(c.text)) << c.text;
    EXPECT_EQ(1, ParseDecimalInt("1.9"));
    EXPECT_EQ(-1, ParseDecimalInt("-1.9"));
    // Values beyond the int range clamp to its ends; a plain cast from such a double would be
    // undefined. Fractions are cut toward zero, as -1.9 giving -1 shows.
    EXPECT_EQ(INT_MAX, ParseDecimalInt("1e20"));
    EXPECT_EQ(INT_MIN, ParseDecimalInt("-1e300"));
}

TEST(Images, BoxFilterAveragesEachBlock)
{
    EXPECT_EQ(-1, ScaleArgbImage(nullptr, nullptr, 2, 2, 4, 4));
    // 4 x 4 checkerboard of black and white pixels to 2 x 2: every pixel averages to grey.
    std::vector<uint8_t> source(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* p = &source[(y * 4 + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    std::vector<uint8_t> target(2 * 2 * 4);
    ASSERT_EQ(0, ScaleArgbImage(source.data(), target.data(), 4, 4, 2, 2));
    for (int i = 0; i < 4; ++i) {
        // Each 2 x 2 block holds two 0s and two 255s, so the mean is 127.5; the tolerance of 1
        // accepts rounding either way.
        EXPECT_NEAR(128, target[i * 4], 1);
        EXPECT_EQ(255, target[i * 4 + 3]);
    }
}

TEST(Images, BitmapFileAndPngConversion)
{
    TempFolder temp;
    const uint8_t pixels[2 * 2 * 4] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    std::string bmp = temp.string("t.bmp");
    SaveBitmapFile(pixels, 2, 2, 32, 0, AnsiToWide(bmp).c_str());
    std::string bytes = ReadBytes(bmp);
    // 54 bytes are the 14-byte file header plus the 40-byte info header, and 16 are the 2 x 2
    // pixels at four bytes each.
    ASSERT_EQ(54u + 16u, bytes.size());
    EXPECT_EQ("BM", bytes.substr(0, 2));
    uint32_t fileSize, offset;
    int32_t height;
    // The fields are copied out with memcpy because their offsets in the byte string are not
    // guaranteed to be aligned.
    memcpy(&fileSize, bytes.data() + 2, 4);
    memcpy(&offset, bytes.data() + 10, 4);
    memcpy(&height, bytes.data() + 22, 4);
    EXPECT_EQ(70u, fileSize);
    EXPECT_EQ(54u, offset);
    EXPECT_EQ(-2, height) << "top-down rows";
    EXPECT_EQ(0, memcmp(pixels, bytes.data() + 54, 16));

    SaveBitmapFile(pixels, 2, 2, 32, 0, temp.wstring("missing\\t.bmp").c_str());
    EXPECT_FALSE(FileExists(temp.string("missing\\t.bmp")));

    CLSID clsid;
    // The MIME type is matched without regard to case.
    EXPECT_TRUE(GetEncoderClsid(L"IMAGE/PNG", &clsid));
    EXPECT_FALSE(GetEncoderClsid(L"image/none", &clsid));
    std::string png = temp.string("t.png");
    ASSERT_TRUE(ConvertImageToPng(AnsiToWide(bmp).c_str(), AnsiToWide(png).c_str()));
    EXPECT_EQ("\x89PNG", ReadBytes(png).substr(0, 4));
    // t.png already exists from the conversion above, so the failure has to come from the missing
    // source.
    EXPECT_FALSE(ConvertImageToPng(temp.wstring("none.bmp").c_str(), AnsiToWide(png).c_str()));
}

TEST(Images, BitmapBitsAtSeveralDepths)
{
    const uint32_t pixels[3 * 2] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF112233, 0xFF445566, 0xFF778899};
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, pixels);
    ASSERT_NE(nullptr, bitmap);

    DibBits bits32 = GetBitmapBits(bitmap, 32);
    ASSERT_NE(nullptr, bits32.Rows());
    EXPECT_EQ(12, bits32.Stride());
    EXPECT_EQ(-2, bits32.Header()->biHeight);
    EXPECT_EQ(0u, bits32.Header()->biClrUsed);
    for (int i = 0; i < 6; ++i) {
        uint32_t value;
        memcpy(&value, bits32.Rows() + i * 4, 4);
        // The top byte is masked off, so only the colour channels have to survive the round trip.
        EXPECT_EQ(pixels[i] & 0xFFFFFF, value & 0xFFFFFF) << i;
    }

    DibBits bits24 = GetBitmapBits(bitmap, 24);
    EXPECT_EQ(12, bits24.Stride()) << "rows padded to four bytes";
    // Three pixels of three bytes make 9, padded to 12, so index 12 starts the second row. Its
    // first pixel, 0xFF112233, is stored as 33 22 11, which puts 0x22 at offset 1.
    EXPECT_EQ(0x22, bits24.Rows()[12 + 1]);

    DibBits bits8 = GetBitmapBits(bitmap, 8);
    EXPECT_EQ(4, bits8.Stride());
    EXPECT_EQ(256u, bits8.Header()->biClrUsed);
    // The rows follow the header and colour table in one block: 40 + 256 * 4 = 1064 bytes from the
    // header's start.
    EXPECT_EQ(40u + 256u * 4u,
              static_cast<size_t>(bits8.Rows() - reinterpret_cast<const uint8_t*>(bits8.Header())));

    EXPECT_EQ(nullptr, GetBitmapBits(nullptr, 32).Rows());
    DeleteObject(bitmap);
}

TEST(Images, ScreenCapture)
{
    HBITMAP capture = CaptureScreenRect(10, 20, 64, 48);
    ASSERT_NE(nullptr, capture);
    BITMAP info{};
    ASSERT_NE(0, GetObjectW(capture, sizeof(info), &info));
    EXPECT_EQ(64, info.bmWidth);
    EXPECT_EQ(48, info.bmHeight);
    // The caller owns the returned bitmap and has to delete it.
    DeleteObject(capture);
}

TEST(Windows, ToolWindowStyleFlips)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    LONG_PTR before = GetWindowLongPtrW(window, GWL_EXSTYLE);
    ToggleToolWindowStyle(window);
    // The toggle must flip this one bit and leave the other extended styles alone; a second call
    // restores the starting value.
    EXPECT_EQ(before ^ WS_EX_TOOLWINDOW, GetWindowLongPtrW(window, GWL_EXSTYLE));
    ToggleToolWindowStyle(window);
    EXPECT_EQ(before, GetWindowLongPtrW(window, GWL_EXSTYLE));

    EXPECT_TRUE(TrayIconAdd(window, L"Clikora", 107));
    // 300 characters exceed the shell's fixed tip buffer, so the text has to be shortened and the
    // call still succeed.
    EXPECT_TRUE(TrayIconModify(window, std::wstring(300, L'x').c_str(), 107)) << "long tips are cut";
    EXPECT_TRUE(TrayIconDelete());
    DestroyWindow(window);
}

// Shutdown deletes the icon for good: a device message dispatched after it cannot add it again.
TEST(Windows, TrayIconDeletedForGoodStaysGone)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(TrayIconAdd(window, L"Clikora", 107));
    EXPECT_TRUE(TrayIconDeleteForGood());
    EXPECT_FALSE(TrayIconAdd(window, L"Clikora", 107));
    EXPECT_FALSE(TrayIconModify(window, L"Clikora", 107));
    // Nothing the shell holds for the window.
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    // Asks the shell directly, bypassing the helpers: deleting fails when no icon with this window
    // and id 0 is registered.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &icon));
    // Lifts the block, which would otherwise make TrayIconAdd fail in any test that runs later in
    // this process.
    TrayIconAllowAgainForTest();
    DestroyWindow(window);
}

}  // namespace
