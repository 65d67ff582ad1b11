// A decoded picture (CVPixelBuffer / CVImageBuffer) in 8-bit bi-planar 4:2:0, full range ('420f'):
// plane 0 the luma, one byte a pixel; plane 1 the chroma, Cb and Cr interleaved, one pair for each
// 2 x 2 pixels. Shared by reference counting (a shared_ptr); the planes are read-only once made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mk {

class PixelBuffer {
public:
    // kCVPixelFormatType_420YpCbCr8BiPlanarFullRange.
    static constexpr uint32_t kFormat420YpCbCr8BiPlanarFullRange = 0x34323066;  // '420f'

    // Planes of their own, rows without padding; the luma and chroma are filled by the maker.
    static std::shared_ptr<PixelBuffer> create420f(int width, int height)
    {
        std::shared_ptr<PixelBuffer> buffer(new PixelBuffer());
        buffer->width_ = width;
        buffer->height_ = height;
        buffer->lumaStride_ = size_t(width);
        buffer->chromaStride_ = size_t((width + 1) / 2) * 2;
        buffer->lumaSize_ = buffer->lumaStride_ * size_t(height);
        // Both planes in one block, left unset: the maker writes every byte.
        buffer->pixels_ = std::make_unique_for_overwrite<uint8_t[]>(
            buffer->lumaSize_ + buffer->chromaStride_ * size_t((height + 1) / 2));
        return buffer;
    }

    uint32_t pixelFormatType() const { return kFormat420YpCbCr8BiPlanarFullRange; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t planeCount() const { return 2; }
    int widthOfPlane(size_t plane) const { return plane == 0 ? width_ : (width_ + 1) / 2; }
    int heightOfPlane(size_t plane) const { return plane == 0 ? height_ : (height_ + 1) / 2; }
    size_t bytesPerRowOfPlane(size_t plane) const { return plane == 0 ? lumaStride_ : chromaStride_; }
    const uint8_t* baseAddressOfPlane(size_t plane) const { return pixels_.get() + (plane == 0 ? 0 : lumaSize_); }
    // For the maker only (the decoder writing its picture in).
    uint8_t* mutableBaseAddressOfPlane(size_t plane) { return pixels_.get() + (plane == 0 ? 0 : lumaSize_); }

    uint8_t lumaAt(int x, int y) const { return baseAddressOfPlane(0)[size_t(y) * lumaStride_ + size_t(x)]; }
    // Cb and Cr of the pixel's 2 x 2 block.
    uint8_t cbAt(int x, int y) const { return chromaPair(x, y)[0]; }
    uint8_t crAt(int x, int y) const { return chromaPair(x, y)[1]; }

private:
    PixelBuffer() = default;
    const uint8_t* chromaPair(int x, int y) const
    {
        return baseAddressOfPlane(1) + size_t(y / 2) * chromaStride_ + size_t(x / 2) * 2;
    }

    int width_ = 0;
    int height_ = 0;
    size_t lumaStride_ = 0;
    size_t chromaStride_ = 0;
    size_t lumaSize_ = 0;
    std::unique_ptr<uint8_t[]> pixels_;
};

}  // namespace mk
