// Decodes an H.264 stream, one access unit per call, with the system's video decoder, and hands each
// picture to a delegate or shows the samples in a display layer. Nothing in the program makes one.
// One thread at a time; the display layer is fed on the main queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "macos/platform/CoreMedia.h"
#include "macos/platform/DecompressionSession.h"
#include "macos/platform/PixelBuffer.h"
#include "macos/platform/SampleBufferDisplayLayer.h"

class KMBCAH264DecoderDelegate {
public:
    virtual ~KMBCAH264DecoderDelegate() = default;
    // On the decoding thread, before decodeH264VideoData returns.
    virtual void displayDecodedFrame(const std::shared_ptr<mk::PixelBuffer>& imageBuffer) = 0;
};

class KMBCAH264Decoder {
public:
    // What analyticalData finds in a buffer.
    enum FrameClass : int {
        kNone = 0,
        kIdrFrame = 1,
        kReferenceFrame = 2,
        kNonReferenceFrame = 3,
        kSequenceParameterSet = 4,
        kPictureParameterSet = 5,
        kSupplementalInformation = 6,
    };

    KMBCAH264Decoder();
    ~KMBCAH264Decoder();
    KMBCAH264Decoder(const KMBCAH264Decoder&) = delete;
    KMBCAH264Decoder& operator=(const KMBCAH264Decoder&) = delete;

    // One access unit in byte-stream form, or one unit after its length (4 bytes big-endian).
    void decodeH264VideoData(const uint8_t* bytes, size_t size);
    // Makes the decoder from the stored parameter sets unless there is one.
    bool initH264HwDecoder();
    // Invalidates and drops the decoder and its format description.
    void removeH264HwDecoder();
    // The decoder, then the stored parameter sets.
    void releaseH264HwDecoder();
    // One length-prefixed frame, taken over (the sample owns the bytes): the picture, or none.
    std::shared_ptr<mk::PixelBuffer> decode(std::vector<uint8_t>&& frame);
    // Classifies a buffer and remembers its parameter sets (FrameClass).
    int analyticalData(const uint8_t* bytes, size_t size);
    // 4 for 00 00 00 01, 3 for 00 00 01, else 0.
    static int getNALHeaderLen(const uint8_t* bytes, size_t size);

    std::weak_ptr<KMBCAH264DecoderDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<KMBCAH264DecoderDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<mk::SampleBufferDisplayLayer>& displayLayer() const { return displayLayer_; }
    void setDisplayLayer(std::shared_ptr<mk::SampleBufferDisplayLayer> layer)
    {
        displayLayer_ = std::move(layer);
    }

    const std::shared_ptr<mk::DecompressionSession>& decoder() const { return decoder_; }
    const std::shared_ptr<const mk::VideoFormatDescription>& formatDescription() const { return format_; }
    const std::vector<uint8_t>& sps() const { return sps_; }
    const std::vector<uint8_t>& pps() const { return pps_; }
    const std::vector<uint8_t>& sei() const { return sei_; }
    int iCount() const { return iCount_; }
    int pbCount() const { return pbCount_; }
    size_t iIndex() const { return iIndex_; }
    bool needsReinit() const { return needsReinit_; }

private:
    // Replaces a stored unit when it differs; true when it did.
    static bool Remember(std::vector<uint8_t>& stored, const uint8_t* unit, size_t size);

    std::shared_ptr<mk::DecompressionSession> decoder_;
    std::shared_ptr<const mk::VideoFormatDescription> format_;
    std::vector<uint8_t> sps_;
    std::vector<uint8_t> pps_;
    std::vector<uint8_t> sei_;
    int iCount_ = 0;
    int pbCount_ = 0;
    size_t iIndex_ = 0;
    bool needsReinit_ = false;
    std::shared_ptr<mk::SampleBufferDisplayLayer> displayLayer_;
    std::weak_ptr<KMBCAH264DecoderDelegate> delegate_;
    // Written by the decoder's output callback during decode, emptied before each frame.
    std::shared_ptr<mk::PixelBuffer> output_;
};
