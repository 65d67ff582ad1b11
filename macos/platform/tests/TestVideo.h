// The picture sequence the test streams are encoded from, and the streams themselves: the build runs
// h264_stream_maker, which encodes these pictures with libavcodec's H.264 encoder into files of access
// units (each after its length, 4 bytes big-endian) under NELVA_TEST_VIDEO_DIR.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "macos/platform/PixelBuffer.h"

namespace testvideo {

// Planar full-range 4:2:0.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> luma;
    std::vector<uint8_t> cb;
    std::vector<uint8_t> cr;
};

// The moving block: its side and where it stands in a frame, so a picture shown out of order is seen.
inline int BlockSide(int width) { return std::max(16, width / 8) & ~1; }
inline int BlockLeft(int frame, int width)
{
    return (frame * std::max(2, width / 40)) % (width - BlockSide(width));
}
inline int BlockTop(int height) { return height / 3 & ~1; }

// Fine detail in 2 x 2 cells, 40 to 199: what a scrolling picture or text brings.
inline int Texture(int x, int y)
{
    uint32_t h = uint32_t(x / 2) * 0x9E3779B1u ^ uint32_t(y / 2) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return 40 + int(h % 160);
}

// Smooth gradients (which the encoder keeps closely) with a bright block moving to the right, and a
// band of detail along the bottom third scrolling to the left.
inline Picture MakePicture(int frame, int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    const int side = BlockSide(width);
    const int left = BlockLeft(frame, width);
    const int top = BlockTop(height);
    p.luma.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool block = x >= left && x < left + side && y >= top && y < top + side;
            int value = 30 + (x * 120 / width) + (y * 60 / height) + frame % 20;
            if (y >= height * 2 / 3) value = Texture(x + 4 * frame, y);
            p.luma[size_t(y) * size_t(width) + size_t(x)] = uint8_t(block ? 235 : value);
        }
    }
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    p.cb.resize(size_t(cw) * size_t(ch));
    p.cr.resize(size_t(cw) * size_t(ch));
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            const bool block = 2 * x >= left && 2 * x < left + side && 2 * y >= top && 2 * y < top + side;
            p.cb[size_t(y) * size_t(cw) + size_t(x)] = uint8_t(block ? 90 : 80 + x * 96 / cw);
            p.cr[size_t(y) * size_t(cw) + size_t(x)] = uint8_t(block ? 200 : 170 - y * 80 / ch);
        }
    }
    return p;
}

// Peak signal-to-noise ratio in dB of one plane against the source (99 when identical).
inline double PlanePsnr(const std::vector<uint8_t>& source, int width, int height, const uint8_t* decoded,
                        size_t stride, size_t step)
{
    double squares = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d = double(source[size_t(y) * size_t(width) + size_t(x)]) -
                             double(decoded[size_t(y) * stride + size_t(x) * step]);
            squares += d * d;
        }
    }
    if (squares == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * width * height / squares);
}

// How closely a decoded picture follows its source, per plane, in dB.
struct Match {
    double luma = 0;
    double cb = 0;
    double cr = 0;
    double worst() const { return std::min({luma, cb, cr}); }
};

inline Match Compare(const Picture& source, const mk::PixelBuffer& decoded)
{
    const int cw = (source.width + 1) / 2;
    const int ch = (source.height + 1) / 2;
    const uint8_t* chroma = decoded.baseAddressOfPlane(1);
    const size_t chromaStride = decoded.bytesPerRowOfPlane(1);
    return Match{PlanePsnr(source.luma, source.width, source.height, decoded.baseAddressOfPlane(0),
                           decoded.bytesPerRowOfPlane(0), 1),
                 PlanePsnr(source.cb, cw, ch, chroma, chromaStride, 2),
                 PlanePsnr(source.cr, cw, ch, chroma + 1, chromaStride, 2)};
}

// The same picture to the byte, whatever the rows' padding.
inline bool SamePixels(const mk::PixelBuffer& a, const mk::PixelBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (size_t plane = 0; plane < 2; ++plane) {
        const size_t rowBytes = size_t(a.widthOfPlane(plane)) * (plane == 0 ? 1 : 2);
        for (int y = 0; y < a.heightOfPlane(plane); ++y) {
            const uint8_t* rowA = a.baseAddressOfPlane(plane) + size_t(y) * a.bytesPerRowOfPlane(plane);
            const uint8_t* rowB = b.baseAddressOfPlane(plane) + size_t(y) * b.bytesPerRowOfPlane(plane);
            if (!std::equal(rowA, rowA + rowBytes, rowB)) return false;
        }
    }
    return true;
}

inline std::string StreamPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + ".h264au";
}

inline std::vector<std::vector<uint8_t>> ReadAccessUnits(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<uint8_t>> units;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                              size_t(bytes[at + 2]) << 8 | size_t(bytes[at + 3]);
        at += 4;
        if (length > bytes.size() - at) break;
        units.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + length));
        at += length;
    }
    return units;
}

// The units of a byte-stream access unit, without their start codes.
inline std::vector<std::vector<uint8_t>> NalUnits(const std::vector<uint8_t>& accessUnit)
{
    std::vector<std::pair<size_t, size_t>> starts;  // start code, first byte of the unit
    for (size_t i = 0; i + 3 <= accessUnit.size(); ++i) {
        if (accessUnit[i] == 0 && accessUnit[i + 1] == 0 && accessUnit[i + 2] == 1) {
            starts.emplace_back(i > 0 && accessUnit[i - 1] == 0 ? i - 1 : i, i + 3);
            i += 2;
        }
    }
    std::vector<std::vector<uint8_t>> units;
    for (size_t n = 0; n < starts.size(); ++n) {
        const size_t end = n + 1 < starts.size() ? starts[n + 1].first : accessUnit.size();
        units.emplace_back(accessUnit.begin() + long(starts[n].second), accessUnit.begin() + long(end));
    }
    return units;
}

// The units again, each after its length as 4 bytes big-endian.
inline std::vector<uint8_t> LengthPrefixed(const std::vector<std::vector<uint8_t>>& units)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& u : units) {
        const size_t n = u.size();
        out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

// The streams the build writes. One IDR frame opens each; no B frames, one slice a frame, no SEI.
struct Stream {
    const char* name;
    int width;
    int height;
    int frames;
    // Coded in video range (16-235) instead of full range.
    bool videoRange;
};
constexpr Stream kSmall{"small", 320, 240, 24, false};
constexpr Stream kSmallVideoRange{"small-video-range", 320, 240, 24, true};
constexpr Stream kOtherSize{"qcif", 176, 144, 8, false};
constexpr Stream kFullHd{"full-hd", 1920, 1080, 60, false};
constexpr Stream kStreams[] = {kSmall, kSmallVideoRange, kOtherSize, kFullHd};

#ifdef NELVA_TEST_VIDEO_DIR
// A stream the build wrote for this test program.
inline std::vector<std::vector<uint8_t>> Units(const Stream& stream)
{
    return ReadAccessUnits(StreamPath(NELVA_TEST_VIDEO_DIR, stream.name));
}
#endif

}  // namespace testvideo
