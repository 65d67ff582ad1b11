// Pictures scaled once to the size they are drawn at: what the scaled copy holds, and when the manager
// makes it again.
#include <gtest/gtest.h>
#include <psapi.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "windows/ui/UIlib.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

namespace {

// The DIB's pixels, top row first, as 0xAARRGGBB (premultiplied).
std::vector<DWORD> Pixels(HBITMAP bitmap, int width, int height)
{
    DIBSECTION dib{};
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    if (GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || !dib.dsBm.bmBits) return {};
    std::memcpy(pixels.data(), dib.dsBm.bmBits, pixels.size() * 4);
    return pixels;
}

bool Near(DWORD a, DWORD b, int tolerance)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

struct Scaled {
    HBITMAP bitmap = nullptr;
    bool alpha = false;
    std::vector<DWORD> pixels;
    Scaled(const std::wstring& path, int width, int height)
    {
        bitmap = CRenderEngine::LoadScaledBitmap(path.c_str(), width, height, &alpha);
        if (bitmap) pixels = Pixels(bitmap, width, height);
    }
    ~Scaled()
    {
        if (bitmap) DeleteObject(bitmap);
    }
};

// A PNG of clear pixels (8-bit RGBA) that claims width x height: a few hundred kilobytes that decode to
// gigabytes.
std::string ClearPng(uint32_t width, uint32_t height)
{
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        const std::string typed = std::string(type, 4) + data;
        out += typed;
        be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                              static_cast<uInt>(typed.size()))));
    };
    std::string header;
    be32(header, width);
    be32(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    const std::string row(1 + size_t{width} * 4, '\0');
    z_stream z{};
    deflateInit(&z, 1);
    std::string idat;
    std::vector<char> out(1 << 16);
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}

SIZE_T PeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

}  // namespace

// Shrunk, each target pixel is the average of the area it covers: fine stripes become their mean, not
// one of their colours; a transparent part stays transparent and says so.
TEST(ScaledImage, ShrinkingAveragesEachPixelsArea)
{
    SkinFolder folder;
    const std::wstring stripes = folder.WritePng(L"stripes.png", 400, 200, [](int x, int) -> DWORD {
        if (x >= 200) return 0xFFC02010;
        return (x % 2) ? 0xFFFFFFFF : 0xFF000000;
    });
    const Scaled small(stripes, 4, 2);
    ASSERT_NE(nullptr, small.bitmap);
    EXPECT_FALSE(small.alpha);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(Near(0xFF808080, small.pixels[y * 4 + x], 1)) << std::hex << small.pixels[y * 4 + x];
        for (int x = 2; x < 4; ++x) EXPECT_EQ(0xFFC02010u, small.pixels[y * 4 + x]) << x;
    }

    const std::wstring half = folder.WritePng(
        L"half.png", 300, 300, [](int x, int) -> DWORD { return x < 150 ? 0x00000000 : 0xFF2040C0; });
    const Scaled clear(half, 30, 10);
    ASSERT_NE(nullptr, clear.bitmap);
    EXPECT_TRUE(clear.alpha);
    EXPECT_EQ(0u, clear.pixels[0]);
    EXPECT_EQ(0xFF2040C0u, clear.pixels[29]);
}

// Enlarged, as the kit stretches a picture: smooth, each corner keeps its colour.
TEST(ScaledImage, EnlargingStretchesOverTheWholeSize)
{
    SkinFolder folder;
    const std::wstring quarters = folder.WritePng(L"quarters.png", 4, 4, [](int x, int y) -> DWORD {
        return y < 2 ? (x < 2 ? 0xFFC02020 : 0xFF20A040) : (x < 2 ? 0xFF2040C0 : 0xFFE0C020);
    });
    const Scaled large(quarters, 200, 120);
    ASSERT_NE(nullptr, large.bitmap);
    EXPECT_TRUE(Near(0xFFC02020, large.pixels[0], 2)) << std::hex << large.pixels[0];
    EXPECT_TRUE(Near(0xFF20A040, large.pixels[199], 2)) << std::hex << large.pixels[199];
    EXPECT_TRUE(Near(0xFF2040C0, large.pixels[119 * 200], 2));
    EXPECT_TRUE(Near(0xFFE0C020, large.pixels[119 * 200 + 199], 2));
    EXPECT_TRUE(Near(0xFFE0C020, large.pixels[80 * 200 + 150], 2)) << "the bottom right quarter";
}

TEST(ScaledImage, WhatCannotBeReadGivesNone)
{
    SkinFolder folder;
    const std::wstring damaged =
        folder.Write(L"damaged.png", std::string("\x89PNG\r\n\x1a\nnot a picture", 20));
    const std::wstring empty = folder.Write(L"empty.png", "");
    for (const std::wstring& path : {damaged, empty, folder.wstring(L"missing.png"), folder.wstring()}) {
        bool alpha = true;
        EXPECT_EQ(nullptr, CRenderEngine::LoadScaledBitmap(path.c_str(), 10, 10, &alpha)) << path;
        EXPECT_FALSE(alpha);
    }
    const std::wstring fine = folder.WritePng(L"fine.png", 8, 8, 0xFF102030);
    EXPECT_EQ(nullptr, CRenderEngine::LoadScaledBitmap(fine.c_str(), 0, 10, nullptr));
}

// A picture past the pixel bound is refused before any decoder opens it: a small file that claims
// 16000 x 12000 pixels would take three quarters of a gigabyte decoded, at every start that prepares it.
TEST(ScaledImage, APicturePastThePixelBoundIsRefusedUndecoded)
{
    SkinFolder folder;
    const std::wstring bomb = folder.Write(L"bomb.png", ClearPng(16000, 12000));
    const SIZE_T before = PeakWorkingSet();
    const unsigned decodes = CRenderEngine::GetDecodeCount();
    bool alpha = true;
    EXPECT_EQ(nullptr, CRenderEngine::LoadScaledBitmap(bomb.c_str(), 1920, 1080, &alpha));
    EXPECT_FALSE(alpha);
    EXPECT_EQ(decodes, CRenderEngine::GetDecodeCount());
    EXPECT_LT(PeakWorkingSet() - before, SIZE_T{256} << 20) << "peak working set grew past 256 MB";
    const std::wstring fine = folder.Write(L"fine.png", ClearPng(4000, 3000));
    const Scaled scaled(fine, 40, 30);
    ASSERT_NE(nullptr, scaled.bitmap);
    EXPECT_EQ(0u, scaled.pixels[0]);

    // Each kind whose header is read: a file as its encoder wrote it loads; the same file with its size
    // fields made to claim 16000 x 12000 is refused undecoded.
    auto big16 = [](std::string& b, size_t at, uint32_t v) {
        b[at] = static_cast<char>(v >> 8);
        b[at + 1] = static_cast<char>(v);
    };
    auto little16 = [](std::string& b, size_t at, uint32_t v) {
        b[at] = static_cast<char>(v);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    struct Kind {
        const wchar_t* name;
        const wchar_t* mime;
        std::function<void(std::string&)> claim;
    };
    const Kind kinds[] = {
        {L"photo.jpg", L"image/jpeg",
         [&](std::string& b) {
             // The first start-of-frame segment holds the height and the width.
             for (size_t at = 2; at + 9 <= b.size();
                  at += 2 + (static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]))) {
                 const uint8_t type = static_cast<uint8_t>(b[at + 1]);
                 if (type == 0xC0 || type == 0xC2) {
                     big16(b, at + 5, 12000);
                     big16(b, at + 7, 16000);
                     return;
                 }
             }
             ADD_FAILURE() << "no frame segment";
         }},
        {L"still.gif", nullptr,
         [&](std::string& b) {
             little16(b, 6, 16000);
             little16(b, 8, 12000);
         }},
        {L"plain.bmp", L"image/bmp",
         [&](std::string& b) { b.replace(18, 8, std::string("\x80\x3e\x00\x00\xe0\x2e\x00\x00", 8)); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(std::wstring(kind.name));
        // Wine's GDI+ writes a GIF without its pixels: that one is written here, one pixel of the colour.
        const std::wstring path =
            kind.mime ? folder.WritePicture(kind.name, kind.mime, 64, 48, 0xFF3060A0)
                      : folder.Write(kind.name, std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                                                            "\x30\x60\xA0\xFF\xFF\xFF"
                                                            "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                                                            "\x02\x02\x44\x01\x00\x3B",
                                                            35));
        const Scaled written(path, 32, 24);
        ASSERT_NE(nullptr, written.bitmap);
        EXPECT_TRUE(Near(0xFF3060A0, written.pixels[0], 8)) << std::hex << written.pixels[0];
        std::ifstream in(std::filesystem::path(path), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        kind.claim(bytes);
        const std::wstring claimed = folder.Write(std::wstring(L"claims-") + kind.name, bytes);
        const unsigned before = CRenderEngine::GetDecodeCount();
        EXPECT_EQ(nullptr, CRenderEngine::LoadScaledBitmap(claimed.c_str(), 32, 24, nullptr));
        EXPECT_EQ(before, CRenderEngine::GetDecodeCount());
    }
}

// One decode per file and size: the same size again costs nothing; another size, another file or the
// file written anew makes it again; a file that cannot be read is not read again until it changes.
TEST(ScaledImage, TheManagerMakesACopyOnceForEachSizeAndFile)
{
    SkinFolder folder;
    const std::wstring first = folder.WritePng(L"first.png", 64, 48, 0xFF304050);
    CPaintManagerUI manager;
    const unsigned before = CRenderEngine::GetDecodeCount();
    const TScaledImageUI* image = manager.GetScaledImage(first.c_str(), {32, 24});
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(32, image->size.cx);
    EXPECT_EQ(24, image->size.cy);
    EXPECT_EQ(before + 1, CRenderEngine::GetDecodeCount());
    EXPECT_EQ(image, manager.GetScaledImage(first.c_str(), {32, 24}));
    EXPECT_EQ(before + 1, CRenderEngine::GetDecodeCount());

    ASSERT_NE(nullptr, manager.GetScaledImage(first.c_str(), {16, 12}));
    EXPECT_EQ(before + 2, CRenderEngine::GetDecodeCount());

    // Another picture under the same name.
    folder.WritePng(L"first.png", 80, 60, 0xFF705030);
    image = manager.GetScaledImage(first.c_str(), {16, 12});
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(before + 3, CRenderEngine::GetDecodeCount());
    EXPECT_EQ(0xFF705030u, Pixels(image->hBitmap, 16, 12)[0]);

    const std::wstring damaged = folder.Write(L"damaged.png", "not a picture");
    EXPECT_EQ(nullptr, manager.GetScaledImage(damaged.c_str(), {16, 12}));
    EXPECT_EQ(nullptr, manager.GetScaledImage(damaged.c_str(), {16, 12}));
    EXPECT_EQ(nullptr, manager.GetScaledImage(damaged.c_str(), {20, 12}));
    EXPECT_EQ(before + 4, CRenderEngine::GetDecodeCount());
    folder.WritePng(L"damaged.png", 8, 8, 0xFF102030);
    EXPECT_NE(nullptr, manager.GetScaledImage(damaged.c_str(), {16, 12}));
    EXPECT_EQ(nullptr, manager.GetScaledImage(folder.wstring(L"missing.png").c_str(), {16, 12}));
}
