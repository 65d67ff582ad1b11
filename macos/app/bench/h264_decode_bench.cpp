// Decoding a 1080p H.264 stream (the build's full-hd test stream), frames per second: through
// KMBCAH264Decoder to its delegate, beside libavcodec called directly on the same access units in the
// same run. The decoder's session runs libavcodec the way a synchronous system decoder answers (one
// thread, each frame out before the call returns); "DirectSameSettings" is libavcodec alone with those
// settings, the figure to compare with. "DirectOwnThreads" lets libavcodec use its frame threads, which
// hold frames back and so cannot answer one frame per call; it is shown for scale only. On a busy
// machine: --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true. On a busy
// machine: --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "macos/app/services/KMBCAH264Decoder.h"
#include "macos/platform/tests/TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace {

const std::vector<std::vector<uint8_t>>& Stream()
{
    static const std::vector<std::vector<uint8_t>> units = testvideo::Units(testvideo::kFullHd);
    return units;
}

class CountingDelegate : public KMBCAH264DecoderDelegate {
public:
    void displayDecodedFrame(const std::shared_ptr<mk::PixelBuffer>& imageBuffer) override
    {
        benchmark::DoNotOptimize(imageBuffer->baseAddressOfPlane(0));
        ++frames;
    }
    int64_t frames = 0;
};

void Report(benchmark::State& state, int64_t frames)
{
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(frames);
}

void BM_Decoder(benchmark::State& state)
{
    const auto& units = Stream();
    KMBCAH264Decoder decoder;
    auto delegate = std::make_shared<CountingDelegate>();
    decoder.setDelegate(delegate);
    for (auto _ : state) {
        for (const auto& unit : units) decoder.decodeH264VideoData(unit.data(), unit.size());
    }
    if (delegate->frames != int64_t(state.iterations() * units.size()))
        state.SkipWithError("frames were lost");
    Report(state, delegate->frames);
}

void Direct(benchmark::State& state, bool ownThreads)
{
    av_log_set_level(AV_LOG_QUIET);
    const auto& units = Stream();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (ownThreads) {
        context->thread_count = 0;
    } else {
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        context->thread_count = 1;
    }
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t frames = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            benchmark::DoNotOptimize(frame->data[0]);
            av_frame_unref(frame);
            ++frames;
        }
    };
    for (auto _ : state) {
        for (const auto& unit : units) {
            packet->data = const_cast<uint8_t*>(unit.data());
            packet->size = int(unit.size());
            avcodec_send_packet(context, packet);
            drain();
        }
    }
    avcodec_send_packet(context, nullptr);
    drain();
    if (frames != int64_t(state.iterations() * units.size())) state.SkipWithError("frames were lost");
    Report(state, frames);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

void BM_DirectSameSettings(benchmark::State& state) { Direct(state, false); }

void BM_DirectOwnThreads(benchmark::State& state) { Direct(state, true); }

}  // namespace

// Single-threaded work is timed by the CPU it takes, which other programs on the machine disturb less
// than the wall clock; libavcodec's own threads only by the wall clock.
BENCHMARK(BM_Decoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectSameSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectOwnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (Stream().size() != size_t(testvideo::kFullHd.frames)) {
        std::fprintf(stderr, "h264_decode_bench: the full-hd stream is missing under %s\n",
                     NELVA_TEST_VIDEO_DIR);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
