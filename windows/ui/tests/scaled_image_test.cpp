// Pictures scaled once to the size they are drawn at: what the scaled copy holds, and when the manager
// makes it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
