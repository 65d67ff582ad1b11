#include "macos/app/services/KMBCAH264Decoder.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "macos/platform/DispatchQueue.h"
#include "macos/platform/SystemLog.h"

namespace {

// Units whose start code lies beyond this are not looked at: the parameter sets and the slice header
// sit at the front of an access unit.
constexpr size_t kClassifyWindow = 300;

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

KMBCAH264Decoder::KMBCAH264Decoder() = default;

KMBCAH264Decoder::~KMBCAH264Decoder() { releaseH264HwDecoder(); }

int KMBCAH264Decoder::getNALHeaderLen(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr) return 0;
    if (size >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1) return 4;
    if (size >= 3 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1) return 3;
    return 0;
}

bool KMBCAH264Decoder::Remember(std::vector<uint8_t>& stored, const uint8_t* unit, size_t size)
{
    if (stored.size() == size && std::equal(stored.begin(), stored.end(), unit)) return false;
    stored.assign(unit, unit + size);
    return true;
}

int KMBCAH264Decoder::analyticalData(const uint8_t* bytes, size_t size)
{
    // Less than a length and one byte of unit: nothing to classify, and size - 4 would wrap.
    if (bytes == nullptr || size < 5) {
        mk::SystemLog::log("H264 data too short: %zu bytes", size);
        return kNone;
    }
    struct Unit {
        size_t code;  // where its start code (or length) begins
        int codeLength;
        size_t begin;  // its first byte
        size_t end;
    };
    std::vector<Unit> units;
    if (BigEndian32(bytes) == size - 4) {
        units.push_back(Unit{0, 4, 4, size});
    } else {
        for (size_t at = 0; at < std::min(size, kClassifyWindow);) {
            const int length = getNALHeaderLen(bytes + at, size - at);
            if (length == 0) {
                ++at;
                continue;
            }
            if (!units.empty()) units.back().end = at;
            units.push_back(Unit{at, length, at + size_t(length), size});
            at += size_t(length);
        }
        // The last unit looked at runs to the next start code, which may lie beyond the window.
        if (!units.empty()) {
            for (size_t at = std::max(units.back().begin, kClassifyWindow); at < size; ++at) {
                if (getNALHeaderLen(bytes + at, size - at) != 0) {
                    units.back().end = at;
                    break;
                }
            }
        }
    }

    int answer = kNone;
    for (const Unit& unit : units) {
        if (unit.begin >= unit.end) continue;
        const uint8_t header = bytes[unit.begin];
        const uint8_t* body = bytes + unit.begin;
        const size_t length = unit.end - unit.begin;
        switch (header & 0x1F) {
            case 7:
                if (Remember(sps_, body, length)) needsReinit_ = true;
                answer = kSequenceParameterSet;
                break;
            case 8:
                if (Remember(pps_, body, length)) needsReinit_ = true;
                answer = kPictureParameterSet;
                break;
            case 6:
                Remember(sei_, body, length);
                answer = kSupplementalInformation;
                break;
            case 5:
                iIndex_ = unit.code;
                iCount_ = unit.codeLength;
                return kIdrFrame;
            case 1:
                pbCount_ = unit.codeLength;
                return header == 0x01 ? kNonReferenceFrame : kReferenceFrame;
            default:
                break;
        }
    }
    return answer;
}

void KMBCAH264Decoder::decodeH264VideoData(const uint8_t* bytes, size_t size)
{
    const int kind = analyticalData(bytes, size);
    if (needsReinit_) {
        needsReinit_ = false;
        removeH264HwDecoder();
    }
    if (sps_.empty() || pps_.empty() || kind < kIdrFrame || kind > kNonReferenceFrame) return;

    const size_t from = kind == kIdrFrame ? iIndex_ : 0;
    // A 3-byte start code leaves one byte too few for the 4-byte length written over it.
    const size_t extra = (kind == kIdrFrame ? iCount_ : pbCount_) == 3 ? 1 : 0;
    std::vector<uint8_t> frame(size - from + extra);
    std::memcpy(frame.data() + extra, bytes + from, size - from);
    const uint32_t length = uint32_t(frame.size() - 4);
    frame[0] = uint8_t(length >> 24);
    frame[1] = uint8_t(length >> 16);
    frame[2] = uint8_t(length >> 8);
    frame[3] = uint8_t(length);

    if (!initH264HwDecoder()) return;
    // The picture went to the delegate in the output callback; this reference is dropped here.
    decode(std::move(frame));
}

bool KMBCAH264Decoder::initH264HwDecoder()
{
    if (decoder_) return true;
    std::shared_ptr<const mk::VideoFormatDescription> format;
    mk::OSStatus status = mk::VideoFormatDescription::createFromH264ParameterSets(
        {std::span<const uint8_t>(sps_), std::span<const uint8_t>(pps_)}, 4, &format);
    std::shared_ptr<mk::DecompressionSession> session;
    if (status == mk::kNoErr) {
        status = mk::DecompressionSession::create(
            format, mk::PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange,
            [this](mk::OSStatus, uint32_t, std::shared_ptr<mk::PixelBuffer> imageBuffer) {
                output_ = imageBuffer;
                if (!imageBuffer) return;
                if (const std::shared_ptr<KMBCAH264DecoderDelegate> delegate = delegate_.lock()) {
                    delegate->displayDecodedFrame(imageBuffer);
                }
            },
            &session);
    }
    if (status != mk::kNoErr) {
        mk::SystemLog::log("Init H264 hardware decoder fail: %d", int(status));
        return false;
    }
    format_ = std::move(format);
    decoder_ = std::move(session);
    mk::SystemLog::log("Init H264 hardware decoder success");
    return true;
}

void KMBCAH264Decoder::removeH264HwDecoder()
{
    if (decoder_) decoder_->invalidate();
    decoder_.reset();
    format_.reset();
}

void KMBCAH264Decoder::releaseH264HwDecoder()
{
    removeH264HwDecoder();
    sps_ = {};
    pps_ = {};
    sei_ = {};
}

std::shared_ptr<mk::PixelBuffer> KMBCAH264Decoder::decode(std::vector<uint8_t>&& frame)
{
    // A frame that fails leaves nothing here, so the previous picture is never answered again.
    output_.reset();
    if (!decoder_) return nullptr;
    std::shared_ptr<mk::BlockBuffer> block;
    std::shared_ptr<mk::SampleBuffer> sample;
    if (mk::BlockBuffer::createWithMemoryBlock(std::move(frame), &block) != mk::kNoErr ||
        mk::SampleBuffer::createReady(block, format_, &sample) != mk::kNoErr) {
        return nullptr;
    }

    if (const std::shared_ptr<mk::SampleBufferDisplayLayer> layer = displayLayer_) {
        sample->setDisplayImmediately(true);
        const auto enqueue = [layer, sample] {
            if (layer->isReadyForMoreMediaData()) layer->enqueueSampleBuffer(sample);
        };
        // From the main thread itself a synchronous hop onto the main queue would never return.
        if (mk::DispatchQueue::isMainThread()) {
            enqueue();
        } else {
            mk::DispatchQueue::main().sync(enqueue);
        }
    }

    const mk::OSStatus status = decoder_->decodeFrame(*sample);
    if (status == mk::kVTInvalidSessionErr) {
        mk::SystemLog::log("Invalid session, reset decoder session");
        removeH264HwDecoder();
    } else if (status == mk::kVTVideoDecoderMalfunctionErr) {
        mk::SystemLog::log("Decode failed status: kVTVideoDecoderMalfunctionErr");
    } else if (status == mk::kVTVideoDecoderBadDataErr) {
        mk::SystemLog::log("Decode failed status=%d(Bad data)", int(status));
    } else if (status != mk::kNoErr) {
        mk::SystemLog::log("Decode failed status=%d", int(status));
    }
    return std::move(output_);
}
