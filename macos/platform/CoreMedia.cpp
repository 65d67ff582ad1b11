/*
 * Makes the media objects whose constructors are private: a format description from H.264
 * parameter sets, a block buffer from bytes, and a sample buffer that joins the two. Most of the
 * work is in ReadSequenceParameters, which walks the sequence parameter set through BitReader; the
 * fields vary in length, so even unwanted ones must be read to reach the picture size. Each
 * factory checks its arguments first and writes *out only on success.
 */
#include "macos/platform/CoreMedia.h"

#include <algorithm>
#include <optional>

namespace mk {

namespace {

// Reads the bits of a unit's payload, after the emulation-prevention bytes are taken out. Reading past
// the end marks the reader failed instead of inventing bits.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> unit)
    {
        bytes_.reserve(unit.size());
        int zeros = 0;
        for (uint8_t b : unit) {
            // A 3 after two zero bytes is dropped and the count restarts: 00 00 03 01 is stored as
            // 00 00 01.
            if (zeros >= 2 && b == 3) {
                zeros = 0;
                continue;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            bytes_.push_back(b);
        }
    }

    // Once set, the flag stays set, so a caller can read a run of fields and check once at the
    // end.
    bool failed() const { return failed_; }

    uint32_t bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position_ >= bytes_.size() * 8) {
                failed_ = true;
                return 0;
            }
            const uint8_t byte = bytes_[position_ / 8];
            // Bits come most significant first: position 0 shifts by 7, position 7 by 0.
            value = (value << 1) | ((byte >> (7 - position_ % 8)) & 1);
            ++position_;
        }
        return value;
    }

    // ue(v).
    uint32_t unsignedGolomb()
    {
        // Counts the zeros before the first 1, then reads that many more bits. For 00101 there are
        // two zeros, then 01, giving 4 - 1 + 1 = 4. With at most 31 zeros the result fits 32 bits.
        int zeros = 0;
        while (!failed_ && bits(1) == 0) {
            if (++zeros > 31) {
                failed_ = true;
                return 0;
            }
        }
        if (failed_) return 0;
        return uint32_t((uint64_t(1) << zeros) - 1 + bits(zeros));
    }

    // se(v).
    int32_t signedGolomb()
    {
        const uint32_t k = unsignedGolomb();
        // Odd codes are positive and even ones zero or negative: 1, 2, 3, 4 give 1, -1, 2, -2.
        return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
    }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

struct SequenceParameters {
    int profile = 0;
    int level = 0;
    int chromaFormat = 1;
    int bitDepth = 8;
    int width = 0;
    int height = 0;
};

// The values are not kept, but they decide how many deltas follow: once next becomes 0 no more are
// read. A first delta of -8 gives 8 - 8 = 0 and ends the list after one code.
void SkipScalingList(BitReader& reader, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size && !reader.failed(); ++j) {
        // In 64 bits: a damaged unit's delta can be near the 32-bit limit.
        if (next != 0) next = int(((int64_t(last) + reader.signedGolomb()) % 256 + 256) % 256);
        if (next != 0) last = next;
    }
}

// The fields of a sequence parameter set up to the cropping window: enough for the picture size and
// to refuse a unit that is not one.
std::optional<SequenceParameters> ReadSequenceParameters(std::span<const uint8_t> unit)
{
    // The low five bits of the first byte are the unit type, 7 for a sequence parameter set (0x67
    // & 0x1F = 7). The four-byte minimum also covers the bytes sps[1] to sps[3] that
    // DecoderConfigurationRecord copies.
    if (unit.size() < 4 || (unit[0] & 0x1F) != 7) return std::nullopt;
    BitReader reader(unit.subspan(1));
    SequenceParameters sps;
    sps.profile = int(reader.bits(8));
    reader.bits(8);  // constraint flags
    sps.level = int(reader.bits(8));
    if (reader.unsignedGolomb() > 31) return std::nullopt;
    switch (sps.profile) {
        // Only these profiles carry the chroma, depth and scaling fields. For others the defaults
        // of 4:2:0 and 8 bits stand, and reading the fields would misplace everything after them.
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135: {
            const uint32_t chroma = reader.unsignedGolomb();
            if (chroma > 3) return std::nullopt;
            sps.chromaFormat = int(chroma);
            if (chroma == 3) reader.bits(1);  // separate colour planes
            const uint32_t lumaDepth = reader.unsignedGolomb();
            const uint32_t chromaDepth = reader.unsignedGolomb();
            if (lumaDepth > 6 || chromaDepth > 6) return std::nullopt;
            // One depth stands for both planes, the greater: offsets 0 and 2 give 10, which
            // DecompressionSession::create then turns down.
            sps.bitDepth = int(8 + std::max(lumaDepth, chromaDepth));
            reader.bits(1);  // transform bypass
            if (reader.bits(1)) {
                const int lists = chroma != 3 ? 8 : 12;
                for (int i = 0; i < lists; ++i) {
                    if (reader.bits(1)) SkipScalingList(reader, i < 6 ? 16 : 64);
                }
            }
            break;
        }
        default:
            break;
    }
    if (reader.unsignedGolomb() > 12) return std::nullopt;  // log2 of the largest frame number - 4
    const uint32_t orderType = reader.unsignedGolomb();
    if (orderType == 0) {
        if (reader.unsignedGolomb() > 12) return std::nullopt;
    } else if (orderType == 1) {
        // These values are unused and read only to advance; the limit on cycle bounds the loop
        // even for a damaged unit.
        reader.bits(1);
        reader.signedGolomb();
        reader.signedGolomb();
        const uint32_t cycle = reader.unsignedGolomb();
        if (cycle > 255) return std::nullopt;
        for (uint32_t i = 0; i < cycle; ++i) reader.signedGolomb();
    } else if (orderType != 2) {
        return std::nullopt;
    }
    if (reader.unsignedGolomb() > 16) return std::nullopt;  // reference frames
    reader.bits(1);
    // Both sizes are coded minus one, in units of 16 pixels: 119 means 120 units, or 1920 pixels.
    const uint32_t widthInMbs = reader.unsignedGolomb() + 1;
    const uint32_t heightInMapUnits = reader.unsignedGolomb() + 1;
    const uint32_t frameMbsOnly = reader.bits(1);
    if (!frameMbsOnly) reader.bits(1);
    reader.bits(1);  // direct 8x8 inference
    uint32_t crop[4] = {0, 0, 0, 0};
    if (reader.bits(1)) {
        for (uint32_t& c : crop) c = reader.unsignedGolomb();
    }
    // The one check for having run past the end. The limits keep the size arithmetic below well
    // within int.
    if (reader.failed() || widthInMbs > 1024 || heightInMapUnits > 1024) return std::nullopt;
    const int subWidth = sps.chromaFormat == 1 || sps.chromaFormat == 2 ? 2 : 1;
    const int subHeight = sps.chromaFormat == 1 ? 2 : 1;
    // It is 1 when all pictures are coded as frames, otherwise 2, as a map unit then covers 32
    // rows of the frame.
    const int fieldFactor = 2 - int(frameMbsOnly);
    // Offsets are left, right, top, bottom, in chroma steps, summed in 64 bits so large values
    // cannot wrap. For 4:2:0 frames, 68 units give 1088 rows, and a bottom offset of 4 removes 2 *
    // 4 = 8, leaving 1080.
    const int64_t cropX = int64_t(sps.chromaFormat == 0 ? 1 : subWidth) * (int64_t(crop[0]) + crop[1]);
    const int64_t cropY =
        int64_t(sps.chromaFormat == 0 ? 1 : subHeight) * fieldFactor * (int64_t(crop[2]) + crop[3]);
    const int64_t width = int64_t(widthInMbs) * 16 - cropX;
    const int64_t height = int64_t(heightInMapUnits) * 16 * fieldFactor - cropY;
    if (width <= 0 || height <= 0) return std::nullopt;
    sps.width = int(width);
    sps.height = int(height);
    return sps;
}

}  // namespace

OSStatus VideoFormatDescription::createFromH264ParameterSets(
    const std::vector<std::span<const uint8_t>>& parameterSets, int nalUnitHeaderLength,
    std::shared_ptr<const VideoFormatDescription>* out)
{
    if (out == nullptr || parameterSets.size() < 2) return kCMFormatDescriptionError_InvalidParameter;
    if (nalUnitHeaderLength != 1 && nalUnitHeaderLength != 2 && nalUnitHeaderLength != 4) {
        return kCMFormatDescriptionError_InvalidParameter;
    }
    const std::optional<SequenceParameters> sps = ReadSequenceParameters(parameterSets[0]);
    if (!sps) return kCMFormatDescriptionError_InvalidParameter;
    for (size_t i = 1; i < parameterSets.size(); ++i) {
        // Type 8 is a picture parameter set. The empty test comes first so that the first byte
        // exists when read.
        if (parameterSets[i].empty() || (parameterSets[i][0] & 0x1F) != 8) {
            return kCMFormatDescriptionError_InvalidParameter;
        }
    }
    // Filled through a non-const pointer and handed out as const, so nobody changes it once
    // published.
    std::shared_ptr<VideoFormatDescription> format(new VideoFormatDescription());
    format->dimensions_ = Dimensions{sps->width, sps->height};
    format->nalUnitHeaderLength_ = nalUnitHeaderLength;
    format->profile_ = sps->profile;
    format->level_ = sps->level;
    format->chromaFormat_ = sps->chromaFormat;
    format->bitDepth_ = sps->bitDepth;
    for (const std::span<const uint8_t>& set : parameterSets)
        format->parameterSets_.emplace_back(set.begin(), set.end());
    *out = std::move(format);
    return kNoErr;
}

OSStatus BlockBuffer::createWithMemoryBlock(std::vector<uint8_t>&& bytes, std::shared_ptr<BlockBuffer>* out)
{
    // The bytes are moved only after this check, so a refused call leaves the caller's vector as
    // it was.
    if (out == nullptr || bytes.empty()) return kCMBlockBufferBadLengthParameterErr;
    out->reset(new BlockBuffer(std::move(bytes)));
    return kNoErr;
}

OSStatus SampleBuffer::createReady(std::shared_ptr<BlockBuffer> dataBuffer,
                                   std::shared_ptr<const VideoFormatDescription> formatDescription,
                                   std::shared_ptr<SampleBuffer>* out)
{
    // Only the data is required; a null format description is accepted and stored.
    if (out == nullptr || !dataBuffer) return kCMSampleBufferError_RequiredParameterMissing;
    std::shared_ptr<SampleBuffer> sample(new SampleBuffer());
    sample->dataBuffer_ = std::move(dataBuffer);
    sample->format_ = std::move(formatDescription);
    *out = std::move(sample);
    return kNoErr;
}

}  // namespace mk
