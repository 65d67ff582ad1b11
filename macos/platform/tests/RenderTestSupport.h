// What the pixel tests share: saving a rendered picture to look at, comparing pixels within a
// tolerance, and the plain colours they draw with.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "macos/platform/Image.h"

constexpr mk::Pixel kRed{255, 0, 0, 255};
constexpr mk::Pixel kGreen{0, 255, 0, 255};
constexpr mk::Pixel kBlue{0, 0, 255, 255};
constexpr mk::Pixel kBlack{0, 0, 0, 255};
constexpr mk::Pixel kWhite{255, 255, 255, 255};
constexpr mk::Pixel kClear{0, 0, 0, 0};

// Under NELVA_RENDER_OUTPUT_DIR (set by the test target), as NAME.png.
inline void Save(const mk::Image& image, const std::string& name)
{
    std::filesystem::create_directories(NELVA_RENDER_OUTPUT_DIR);
    EXPECT_TRUE(image.writePNG(std::string(NELVA_RENDER_OUTPUT_DIR) + "/" + name + ".png"));
}

// Blending rounds: a channel may be a step or two off.
inline bool Near(mk::Pixel a, mk::Pixel b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

inline std::string Show(mk::Pixel p)
{
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

// x, y in the picture's pixels, rows from the top.
#define EXPECT_PIXEL_WITHIN(image, x, y, expected, tolerance)     \
    EXPECT_TRUE(Near((image).pixelAt(x, y), expected, tolerance)) \
        << "at " << (x) << "," << (y) << ": " << Show((image).pixelAt(x, y)) << " not " << Show(expected)
#define EXPECT_PIXEL(image, x, y, expected) EXPECT_PIXEL_WITHIN(image, x, y, expected, 2)
