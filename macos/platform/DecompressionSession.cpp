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
    std::vector<uint8_t> record{
        1, sps[1], sps[2], sps[3], uint8_t(0xFC | (format.nalUnitHeaderLength() - 1)), uint8_t(0xE0 | 1)};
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

// Rows of one plane through a table, from the decoder's picture into our own.
void MapPlane(const uint8_t* from, int fromStride, uint8_t* to, size_t toStride, int width, int height,
              const std::array<uint8_t, 256>& table)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = from + ptrdiff_t(y) * fromStride;
        uint8_t* out = to + size_t(y) * toStride;
        for (int x = 0; x < width; ++x) out[x] = table[in[x]];
    }
}

std::shared_ptr<PixelBuffer> Picture420f(const AVFrame& frame)
{
    const bool fullRange = frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P;
    std::shared_ptr<PixelBuffer> picture;
    if (fullRange) {
        // The luma plane is handed out as the decoder left it: libavcodec never writes a picture again
        // while a reference to it is held.
        AVFrame* reference = av_frame_clone(&frame);
        if (reference == nullptr) return nullptr;
        std::shared_ptr<void> keeper(reference, [](void* f) {
            AVFrame* held = static_cast<AVFrame*>(f);
            av_frame_free(&held);
        });
        picture = PixelBuffer::create420fSharingLuma(frame.width, frame.height, reference->data[0],
                                                     size_t(reference->linesize[0]), std::move(keeper));
    } else {
        picture = PixelBuffer::create420f(frame.width, frame.height);
    }
    uint8_t* chroma = picture->mutableBaseAddressOfPlane(1);
    const int chromaStride = int(picture->bytesPerRowOfPlane(1));
    libyuv::MergeUVPlane(frame.data[1], frame.linesize[1], frame.data[2], frame.linesize[2], chroma,
                         chromaStride, picture->widthOfPlane(1), picture->heightOfPlane(1));
    if (!fullRange) {
        static const RangeTables tables;
        MapPlane(frame.data[0], frame.linesize[0], picture->mutableBaseAddressOfPlane(0),
                 picture->bytesPerRowOfPlane(0), frame.width, frame.height, tables.luma);
        MapPlane(chroma, chromaStride, chroma, size_t(chromaStride), picture->widthOfPlane(1) * 2,
                 picture->heightOfPlane(1), tables.chroma);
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
    if (pixelFormatType != PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange)
        return kVTPixelTransferNotSupportedErr;
    if (format->chromaFormat() != 1 || format->bitDepth() != 8)
        return kVTVideoDecoderUnsupportedDataFormatErr;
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
    codec->context->extradata =
        static_cast<uint8_t*>(av_mallocz(record.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (codec->context->extradata == nullptr) return kVTAllocationFailedErr;
    std::copy(record.begin(), record.end(), codec->context->extradata);
    codec->context->extradata_size = int(record.size());
    // One frame in, that frame out, in decode order, as a synchronous hardware session answers.
    codec->context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    codec->context->thread_count = 1;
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
    OSStatus status = kNoErr;
    std::shared_ptr<PixelBuffer> picture;
    {
        std::lock_guard lock(mutex_);
        if (!codec_) return kVTInvalidSessionErr;
        if (injectedFailure_ != kNoErr) {
            status = injectedFailure_;
            injectedFailure_ = kNoErr;
            if (status == kVTInvalidSessionErr) {
                codec_.reset();
                return status;
            }
        } else {
            status = decodeLocked(sample, &picture);
        }
    }
    // Outside the lock, so that the callback may call the session again.
    const uint32_t flags = status == kNoErr && !picture ? kDecodeInfoFrameDropped : 0;
    if (infoFlagsOut != nullptr) *infoFlagsOut = flags;
    callback_(status, flags, std::move(picture));
    return status;
}

OSStatus DecompressionSession::decodeLocked(const SampleBuffer& sample, std::shared_ptr<PixelBuffer>* picture)
{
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
        return kVTVideoDecoderBadDataErr;
    }
    if (result < 0) return kVTVideoDecoderMalfunctionErr;

    // One sample gives at most one picture here; should the decoder hand out more, the last counts, so
    // that nothing stays queued in it to block the next sample.
    OSStatus status = kNoErr;
    while ((result = avcodec_receive_frame(codec_->context, codec_->frame)) == 0) {
        const AVFrame& frame = *codec_->frame;
        const bool usable = frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P;
        // A picture the decoder had to patch up is reported as bad data, not shown. (Asking libavcodec
        // to stop at the first error instead costs every frame several per cent.)
        const bool damaged = frame.decode_error_flags != 0 || (frame.flags & AV_FRAME_FLAG_CORRUPT) != 0;
        *picture = usable && !damaged ? Picture420f(frame) : nullptr;
        av_frame_unref(codec_->frame);
        status = !usable     ? kVTVideoDecoderUnsupportedDataFormatErr
                 : damaged   ? kVTVideoDecoderBadDataErr
                 : !*picture ? kVTAllocationFailedErr
                             : kNoErr;
    }
    return result == AVERROR(EAGAIN) ? status : kVTVideoDecoderBadDataErr;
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
