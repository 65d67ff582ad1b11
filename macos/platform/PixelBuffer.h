// A decoded picture (CVPixelBuffer / CVImageBuffer) in 8-bit bi-planar 4:2:0, full range ('420f'):
// plane 0 the luma, one byte a pixel; plane 1 the chroma, Cb and Cr interleaved, one pair for each
// 2 x 2 pixels. Shared by reference counting (a shared_ptr); read-only once its maker hands it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mk {

class PixelBuffer {
public:
    // kCVPixelFormatType_420YpCbCr8BiPlanarFullRange.
    static constexpr uint32_t kFormat420YpCbCr8BiPlanarFullRange = 0x34323066;  // '420f'

    // Both planes its own, rows without padding, left for the maker to fill.
    static std::shared_ptr<PixelBuffer> create420f(int width, int height)
    {
        std::shared_ptr<PixelBuffer> buffer = WithChroma(width, height);
        buffer->lumaStride_ = size_t(width);
        buffer->ownLuma_ = std::make_unique_for_overwrite<uint8_t[]>(buffer->lumaStride_ * size_t(height));
        buffer->luma_ = buffer->ownLuma_.get();
        return buffer;
    }
    // A luma plane that stays another's (kept alive by keeper, never written here) and a chroma plane of
    // its own for the maker to fill: a decoder's reference picture handed out without a copy.
    static std::shared_ptr<PixelBuffer> create420fSharingLuma(int width, int height, const uint8_t* luma,
                                                              size_t lumaBytesPerRow,
                                                              std::shared_ptr<void> keeper)
    {
        std::shared_ptr<PixelBuffer> buffer = WithChroma(width, height);
        buffer->luma_ = luma;
        buffer->lumaStride_ = lumaBytesPerRow;
        buffer->keeper_ = std::move(keeper);
        return buffer;
    }

    uint32_t pixelFormatType() const { return kFormat420YpCbCr8BiPlanarFullRange; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t planeCount() const { return 2; }
    int widthOfPlane(size_t plane) const { return plane == 0 ? width_ : (width_ + 1) / 2; }
    int heightOfPlane(size_t plane) const { return plane == 0 ? height_ : (height_ + 1) / 2; }
    size_t bytesPerRowOfPlane(size_t plane) const { return plane == 0 ? lumaStride_ : chromaStride_; }
    const uint8_t* baseAddressOfPlane(size_t plane) const { return plane == 0 ? luma_ : chroma_.get(); }
    // For the maker: the planes that are this buffer's own (a shared luma plane answers null).
    uint8_t* mutableBaseAddressOfPlane(size_t plane) { return plane == 0 ? ownLuma_.get() : chroma_.get(); }

    uint8_t lumaAt(int x, int y) const { return luma_[size_t(y) * lumaStride_ + size_t(x)]; }
    // Cb and Cr of the pixel's 2 x 2 block.
    uint8_t cbAt(int x, int y) const { return chromaPair(x, y)[0]; }
    uint8_t crAt(int x, int y) const { return chromaPair(x, y)[1]; }

private:
    PixelBuffer() = default;
    static std::shared_ptr<PixelBuffer> WithChroma(int width, int height)
    {
        std::shared_ptr<PixelBuffer> buffer(new PixelBuffer());
        buffer->width_ = width;
        buffer->height_ = height;
        buffer->chromaStride_ = size_t((width + 1) / 2) * 2;
        buffer->chroma_ =
            std::make_unique_for_overwrite<uint8_t[]>(buffer->chromaStride_ * size_t((height + 1) / 2));
        return buffer;
    }
    const uint8_t* chromaPair(int x, int y) const
    {
        return chroma_.get() + size_t(y / 2) * chromaStride_ + size_t(x / 2) * 2;
    }

    int width_ = 0;
    int height_ = 0;
    const uint8_t* luma_ = nullptr;
    size_t lumaStride_ = 0;
    size_t chromaStride_ = 0;
    std::unique_ptr<uint8_t[]> ownLuma_;
    std::unique_ptr<uint8_t[]> chroma_;
    std::shared_ptr<void> keeper_;
};

}  // namespace mk
