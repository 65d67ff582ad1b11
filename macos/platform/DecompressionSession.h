// A video decompression session (VTDecompressionSession) for H.264, over libavcodec. Samples hold
// length-prefixed units as the format description says; each decodeFrame is synchronous: the output
// callback has run, once, before it returns, with the status, the info flags and the picture (none
// when the frame failed or the decoder held it back). Pictures come out in decode order as 8-bit
// bi-planar 4:2:0 full range ('420f'); a stream coded in video range is expanded to full range.
// Any thread; calls on one session are taken one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "macos/platform/CoreMedia.h"
#include "macos/platform/PixelBuffer.h"

namespace mk {

class DecompressionSession {
public:
    // VTDecodeInfoFlags.
    static constexpr uint32_t kDecodeInfoAsynchronous = 1u << 0;
    static constexpr uint32_t kDecodeInfoFrameDropped = 1u << 1;

    using OutputCallback =
        std::function<void(OSStatus status, uint32_t infoFlags, std::shared_ptr<PixelBuffer> imageBuffer)>;

    // VTDecompressionSessionCreate with the destination pixel format and the output callback. No
    // format or callback: kVTParameterErr; a destination format other than '420f':
    // kVTPixelTransferNotSupportedErr; a stream that is not 8-bit 4:2:0:
    // kVTVideoDecoderUnsupportedDataFormatErr. Picture parameter sets are first read with the first
    // frame (one that cannot be read makes that frame's data bad).
    static OSStatus create(std::shared_ptr<const VideoFormatDescription> format, uint32_t pixelFormatType,
                           OutputCallback callback, std::shared_ptr<DecompressionSession>* out);
    ~DecompressionSession();
    DecompressionSession(const DecompressionSession&) = delete;
    DecompressionSession& operator=(const DecompressionSession&) = delete;

    // VTDecompressionSessionDecodeFrame. Answers the status the callback was given: kNoErr (with the
    // picture, or none and kDecodeInfoFrameDropped when the decoder held the frame back, e.g. a frame
    // before the first IDR), kVTVideoDecoderBadDataErr for data the decoder cannot read,
    // kVTVideoDecoderMalfunctionErr when the decoder itself fails, kVTInvalidSessionErr once
    // invalidated (the callback is not called then).
    OSStatus decodeFrame(const SampleBuffer& sample, uint32_t* infoFlagsOut = nullptr);
    // VTDecompressionSessionInvalidate: the decoder goes; later frames answer kVTInvalidSessionErr.
    void invalidate();
    bool isValid() const;
    const std::shared_ptr<const VideoFormatDescription>& formatDescription() const { return format_; }

    // What hardware trouble looks like to the caller: the next frame fails with this status without
    // reaching the decoder; kVTInvalidSessionErr also invalidates the session, as the system does
    // when it takes the decoder away.
    void failNextDecode(OSStatus status);

private:
    struct Codec;
    DecompressionSession() = default;
    OSStatus decodeLocked(const SampleBuffer& sample, std::shared_ptr<PixelBuffer>* picture);

    mutable std::mutex mutex_;
    std::shared_ptr<const VideoFormatDescription> format_;
    OutputCallback callback_;
    std::unique_ptr<Codec> codec_;
    OSStatus injectedFailure_ = kNoErr;
};

}  // namespace mk
