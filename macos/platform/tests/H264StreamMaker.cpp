// Writes the H.264 test streams into the folder named on the command line: the pictures of TestVideo.h
// encoded with libavcodec's libx264 encoder, one access unit per frame in byte-stream form, each after
// its length (4 bytes big-endian). Run by the build; the same input always gives the same bytes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "macos/platform/tests/TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace {

// The encoder's own SEI (its version banner, several hundred bytes) goes: the senders this stream
// stands for put the IDR slice right behind the parameter sets.
std::vector<uint8_t> WithoutSei(const uint8_t* data, size_t size)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            starts.push_back(i > 0 && data[i - 1] == 0 ? i - 1 : i);
            i += 2;
        }
    }
    std::vector<uint8_t> out;
    for (size_t n = 0; n < starts.size(); ++n) {
        const size_t begin = starts[n];
        const size_t end = n + 1 < starts.size() ? starts[n + 1] : size;
        const size_t header = data[begin + 2] == 1 ? begin + 3 : begin + 4;
        if (header < size && (data[header] & 0x1F) == 6) continue;
        out.insert(out.end(), data + begin, data + end);
    }
    return out;
}

void PutUnit(std::ofstream& out, const std::vector<uint8_t>& unit)
{
    const uint32_t n = uint32_t(unit.size());
    const char length[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    out.write(length, 4);
    out.write(reinterpret_cast<const char*>(unit.data()), std::streamsize(unit.size()));
}

uint8_t ToVideoRange(uint8_t v, bool chroma)
{
    return chroma ? uint8_t(128 + ((int(v) - 128) * 224 + (v >= 128 ? 127 : -127)) / 255)
                  : uint8_t(16 + (int(v) * 219 + 127) / 255);
}

bool Encode(const testvideo::Stream& stream, const std::string& path)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) {
        std::fprintf(stderr, "h264_stream_maker: libavcodec has no libx264 encoder\n");
        return false;
    }
    AVCodecContext* context = avcodec_alloc_context3(encoder);
    context->width = stream.width;
    context->height = stream.height;
    context->time_base = AVRational{1, 30};
    context->framerate = AVRational{30, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->color_range = stream.videoRange ? AVCOL_RANGE_MPEG : AVCOL_RANGE_JPEG;
    context->gop_size = 1000;
    context->max_b_frames = 0;
    // One thread: the same bytes on every build, and one slice a frame.
    context->thread_count = 1;
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context->priv_data, "crf", "16", 0);
    av_opt_set(context->priv_data, "x264-params", "scenecut=0:sliced-threads=0", 0);
    if (avcodec_open2(context, encoder, nullptr) < 0) {
        std::fprintf(stderr, "h264_stream_maker: the encoder did not open\n");
        avcodec_free_context(&context);
        return false;
    }
    AVFrame* frame = av_frame_alloc();
    frame->width = stream.width;
    frame->height = stream.height;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->color_range = context->color_range;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    bool ok = bool(out);

    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            PutUnit(out, WithoutSei(packet->data, size_t(packet->size)));
            av_packet_unref(packet);
        }
    };
    for (int n = 0; n < stream.frames && ok; ++n) {
        av_frame_make_writable(frame);
        const testvideo::Picture picture = testvideo::MakePicture(n, stream.width, stream.height);
        const std::vector<uint8_t>* planes[3] = {&picture.luma, &picture.cb, &picture.cr};
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane == 0 ? stream.width : (stream.width + 1) / 2;
            const int h = plane == 0 ? stream.height : (stream.height + 1) / 2;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint8_t v = (*planes[plane])[size_t(y) * size_t(w) + size_t(x)];
                    frame->data[plane][y * frame->linesize[plane] + x] =
                        stream.videoRange ? ToVideoRange(v, plane > 0) : v;
                }
            }
        }
        frame->pts = n;
        ok = avcodec_send_frame(context, frame) == 0;
        drain();
    }
    avcodec_send_frame(context, nullptr);
    drain();
    ok = ok && bool(out);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: h264_stream_maker <folder>\n");
        return 2;
    }
    // The encoder's statistics would fill the build's output.
    av_log_set_level(AV_LOG_ERROR);
    for (const testvideo::Stream& stream : testvideo::kStreams) {
        if (!Encode(stream, testvideo::StreamPath(argv[1], stream.name))) return 1;
    }
    return 0;
}
