#include "macos/platform/DecompressionSession.h"

#include <libyuv/planar_functions.h>

#include <algorithm>
#include <array>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

namespace mk {

namespace {

// The decoder configuration record ('avcC') libavcodec reads the parameter sets and the unit length
// from, as a system decoder is handed them.
std::vector<uint8_t> DecoderConfigurationRecord(const VideoFormatDescription& format)
{
    const std::vector<std::vector<uint8_t>>& sets = format.parameterSets();
    const std::vector<uint8_t>& sps = sets[0];
    std::vector<uint8_t> record{1, sps[1], sps[2], sps[3], uint8_t(0xFC | (format.nalUnitHeaderLength() - 1)),
                                uint8_t(0xE0 | 1)};
    auto put = [&record](const std::vector<uint8_t>& set) {
        record.push_back(uint8_t(set.size() >> 8));
        record.push_back(uint8_t(set.size()));
        record.insert(record.end(), set.begin(), set.end());
    };
    put(sps);
    record.push_back(uint8_t(sets.size() - 1));
    for (size_t i = 1; i < sets.size(); ++i) put(sets[i]);
    return record;
}

// Video range (luma 16-235, chroma 16-240) to full range, one table per kind of plane.
struct RangeTables {
    std::array<uint8_t, 256> luma;
    std::array<uint8_t, 256> chroma;
    RangeTables()
    {
        for (int v = 0; v < 256; ++v) {
            luma[size_t(v)] = uint8_t(std::clamp(std::lround((v - 16) * 255.0 / 219.0), 0L, 255L));
            chroma[size_t(v)] = uint8_t(std::clamp(std::lround((v - 128) * 255.0 / 224.0 + 128.0), 0L, 255L));
        }
    }
};

void ExpandRange(uint8_t* plane, size_t stride, int width, int height, const std::array<uint8_t, 256>& table)
{
    for (int y = 0; y < height; ++y) {
        uint8_t* row = plane + size_t(y) * stride;
        for (int x = 0; x < width; ++x) row[x] = table[row[x]];
    }
}

std::shared_ptr<PixelBuffer> Picture420f(const AVFrame& frame)
{
    std::shared_ptr<PixelBuffer> picture = PixelBuffer::create420f(frame.width, frame.height);
    uint8_t* luma = picture->mutableBaseAddressOfPlane(0);
    uint8_t* chroma = picture->mutableBaseAddressOfPlane(1);
    const int lumaStride = int(picture->bytesPerRowOfPlane(0));
    const int chromaStride = int(picture->bytesPerRowOfPlane(1));
    libyuv::CopyPlane(frame.data[0], frame.linesize[0], luma, lumaStride, frame.width, frame.height);
    libyuv::MergeUVPlane(frame.data[1], frame.linesize[1], frame.data[2], frame.linesize[2], chroma, chromaStride,
                         picture->widthOfPlane(1), picture->heightOfPlane(1));
    const bool fullRange = frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P;
    if (!fullRange) {
        static const RangeTables tables;
        ExpandRange(luma, size_t(lumaStride), frame.width, frame.height, tables.luma);
        ExpandRange(chroma, size_t(chromaStride), picture->widthOfPlane(1) * 2, picture->heightOfPlane(1),
                    tables.chroma);
    }
    return picture;
}

}  // namespace

struct DecompressionSession::Codec {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~Codec()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

OSStatus DecompressionSession::create(std::shared_ptr<const VideoFormatDescription> format,
                                      uint32_t pixelFormatType, OutputCallback callback,
                                      std::shared_ptr<DecompressionSession>* out)
{
    if (!format || !callback || out == nullptr) return kVTParameterErr;
    if (pixelFormatType != PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange) return kVTPixelTransferNotSupportedErr;
    if (format->chromaFormat() != 1 || format->bitDepth() != 8) return kVTVideoDecoderUnsupportedDataFormatErr;
    // The system's decoder answers with status codes and prints nothing.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (decoder == nullptr) return kVTCouldNotFindVideoDecoderErr;

    auto codec = std::make_unique<Codec>();
    codec->context = avcodec_alloc_context3(decoder);
    codec->packet = av_packet_alloc();
    codec->frame = av_frame_alloc();
    if (codec->context == nullptr || codec->packet == nullptr || codec->frame == nullptr) {
        return kVTAllocationFailedErr;
    }
    const std::vector<uint8_t> record = DecoderConfigurationRecord(*format);
    codec->context->extradata = static_cast<uint8_t*>(av_mallocz(record.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (codec->context->extradata == nullptr) return kVTAllocationFailedErr;
    std::copy(record.begin(), record.end(), codec->context->extradata);
    codec->context->extradata_size = int(record.size());
    // One frame in, that frame out, in decode order, as a synchronous hardware session answers; and a
    // damaged frame is reported instead of hidden.
    codec->context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    codec->context->thread_count = 1;
    codec->context->err_recognition = AV_EF_EXPLODE;
    if (avcodec_open2(codec->context, decoder, nullptr) < 0) return kVTCouldNotCreateInstanceErr;

    std::shared_ptr<DecompressionSession> session(new DecompressionSession());
    session->format_ = std::move(format);
    session->callback_ = std::move(callback);
    session->codec_ = std::move(codec);
    *out = std::move(session);
    return kNoErr;
}

DecompressionSession::~DecompressionSession() = default;

OSStatus DecompressionSession::decodeFrame(const SampleBuffer& sample, uint32_t* infoFlagsOut)
{
    if (infoFlagsOut != nullptr) *infoFlagsOut = 0;
    std::unique_lock lock(mutex_);
    if (!codec_) return kVTInvalidSessionErr;
    if (injectedFailure_ != kNoErr) {
        const OSStatus status = injectedFailure_;
        injectedFailure_ = kNoErr;
        if (status == kVTInvalidSessionErr) {
            codec_.reset();
            return status;
        }
        lock.unlock();
        return finish(status, 0, nullptr, infoFlagsOut);
    }

    AVPacket* packet = codec_->packet;
    av_packet_unref(packet);
    // Not reference-counted: libavcodec copies the bytes (with the padding it reads ahead into), so the
    // sample's block stays the caller's.
    packet->data = const_cast<uint8_t*>(sample.dataBuffer()->data());
    packet->size = int(sample.sampleSize());
    int result = avcodec_send_packet(codec_->context, packet);
    packet->data = nullptr;
    packet->size = 0;
    if (result == AVERROR_INVALIDDATA) {
        avcodec_flush_buffers(codec_->context);
        lock.unlock();
        return finish(kVTVideoDecoderBadDataErr, 0, nullptr, infoFlagsOut);
    }
    if (result < 0) {
        lock.unlock();
        return finish(kVTVideoDecoderMalfunctionErr, 0, nullptr, infoFlagsOut);
    }

    // One sample gives at most one picture here; should the decoder hand out more, the last counts, so
    // that nothing stays queued in it to block the next sample.
    std::shared_ptr<PixelBuffer> picture;
    while ((result = avcodec_receive_frame(codec_->context, codec_->frame)) == 0) {
        const AVFrame& frame = *codec_->frame;
        const bool usable = frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P;
        picture = usable ? Picture420f(frame) : nullptr;
        av_frame_unref(codec_->frame);
        if (!usable) {
            lock.unlock();
            return finish(kVTVideoDecoderUnsupportedDataFormatErr, 0, nullptr, infoFlagsOut);
        }
    }
    if (result != AVERROR(EAGAIN)) {
        lock.unlock();
        return finish(kVTVideoDecoderBadDataErr, 0, nullptr, infoFlagsOut);
    }
    lock.unlock();
    const uint32_t flags = picture ? 0 : kDecodeInfoFrameDropped;
    return finish(kNoErr, flags, std::move(picture), infoFlagsOut);
}

OSStatus DecompressionSession::finish(OSStatus status, uint32_t flags, std::shared_ptr<PixelBuffer> image,
                                      uint32_t* infoFlagsOut)
{
    if (infoFlagsOut != nullptr) *infoFlagsOut = flags;
    callback_(status, flags, std::move(image));
    return status;
}

void DecompressionSession::invalidate()
{
    std::lock_guard lock(mutex_);
    codec_.reset();
}

bool DecompressionSession::isValid() const
{
    std::lock_guard lock(mutex_);
    return codec_ != nullptr;
}

void DecompressionSession::failNextDecode(OSStatus status)
{
    std::lock_guard lock(mutex_);
    injectedFailure_ = status;
}

}  // namespace mk
