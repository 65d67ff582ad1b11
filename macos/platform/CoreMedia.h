// Compressed video as the system's media framework holds it (CoreMedia): status codes, the format
// description made from H.264 parameter sets, block buffers and sample buffers. Thread-safe: the
// objects are immutable once made, except a sample's display-immediately attachment.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace mk {

// The system's status codes (OSStatus), with their values.
using OSStatus = int32_t;
constexpr OSStatus kNoErr = 0;
constexpr OSStatus kCMBlockBufferBadLengthParameterErr = -12704;
constexpr OSStatus kCMFormatDescriptionError_InvalidParameter = -12710;
constexpr OSStatus kCMSampleBufferError_RequiredParameterMissing = -12731;
constexpr OSStatus kVTParameterErr = -12902;
constexpr OSStatus kVTInvalidSessionErr = -12903;
constexpr OSStatus kVTAllocationFailedErr = -12904;
constexpr OSStatus kVTPixelTransferNotSupportedErr = -12905;
constexpr OSStatus kVTCouldNotFindVideoDecoderErr = -12906;
constexpr OSStatus kVTCouldNotCreateInstanceErr = -12907;
constexpr OSStatus kVTVideoDecoderBadDataErr = -12909;
constexpr OSStatus kVTVideoDecoderUnsupportedDataFormatErr = -12910;
constexpr OSStatus kVTVideoDecoderMalfunctionErr = -12911;

// CMVideoFormatDescription for H.264 ('avc1'): the parameter sets a decoder starts from, the length of
// the big-endian size that precedes each unit of a sample, and what the sequence parameter set says.
class VideoFormatDescription {
public:
    struct Dimensions {
        int32_t width = 0;
        int32_t height = 0;
    };

    // CMVideoFormatDescriptionCreateFromH264ParameterSets: the sequence parameter set first, then one
    // or more picture parameter sets, each without start code. A length other than 1, 2 or 4, fewer
    // than two sets, or a sequence parameter set that cannot be read answer
    // kCMFormatDescriptionError_InvalidParameter and leave *out alone.
    static OSStatus createFromH264ParameterSets(const std::vector<std::span<const uint8_t>>& parameterSets,
                                                int nalUnitHeaderLength,
                                                std::shared_ptr<const VideoFormatDescription>* out);

    // The picture after cropping.
    Dimensions dimensions() const { return dimensions_; }
    int nalUnitHeaderLength() const { return nalUnitHeaderLength_; }
    const std::vector<std::vector<uint8_t>>& parameterSets() const { return parameterSets_; }
    int profile() const { return profile_; }
    int level() const { return level_; }
    // 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4.
    int chromaFormat() const { return chromaFormat_; }
    int bitDepth() const { return bitDepth_; }

private:
    VideoFormatDescription() = default;

    Dimensions dimensions_;
    int nalUnitHeaderLength_ = 4;
    std::vector<std::vector<uint8_t>> parameterSets_;
    int profile_ = 0;
    int level_ = 0;
    int chromaFormat_ = 1;
    int bitDepth_ = 8;
};

// CMBlockBuffer over one memory block that it owns: made from bytes handed over, without copying, and
// freed with the last reference (so a layer that keeps a sample never reads freed memory).
class BlockBuffer {
public:
    // An empty block answers kCMBlockBufferBadLengthParameterErr.
    static OSStatus createWithMemoryBlock(std::vector<uint8_t>&& bytes, std::shared_ptr<BlockBuffer>* out);

    const uint8_t* data() const { return bytes_.data(); }
    size_t dataLength() const { return bytes_.size(); }

private:
    explicit BlockBuffer(std::vector<uint8_t>&& bytes) : bytes_(std::move(bytes)) {}
    std::vector<uint8_t> bytes_;
};

// CMSampleBuffer of one ready sample: its data, its format and the attachment a display layer reads.
class SampleBuffer {
public:
    // CMSampleBufferCreateReady with one sample of the whole block. No block answers
    // kCMSampleBufferError_RequiredParameterMissing.
    static OSStatus createReady(std::shared_ptr<BlockBuffer> dataBuffer,
                                std::shared_ptr<const VideoFormatDescription> formatDescription,
                                std::shared_ptr<SampleBuffer>* out);

    const std::shared_ptr<BlockBuffer>& dataBuffer() const { return dataBuffer_; }
    const std::shared_ptr<const VideoFormatDescription>& formatDescription() const { return format_; }
    size_t numSamples() const { return 1; }
    size_t sampleSize() const { return dataBuffer_->dataLength(); }
    // kCMSampleAttachmentKey_DisplayImmediately.
    bool displayImmediately() const { return displayImmediately_.load(); }
    void setDisplayImmediately(bool immediately) { displayImmediately_.store(immediately); }

private:
    SampleBuffer() = default;
    std::shared_ptr<BlockBuffer> dataBuffer_;
    std::shared_ptr<const VideoFormatDescription> format_;
    std::atomic<bool> displayImmediately_{false};
};

}  // namespace mk
