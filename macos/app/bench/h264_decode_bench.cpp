// Decoding a 1080p H.264 stream (the build's full-hd test stream), frames per second: through
// KMBCAH264Decoder to its delegate, beside libavcodec called directly on the same access units in the
// same run. The decoder's session runs libavcodec the way a synchronous system decoder answers (one
// thread, each frame out before the call returns); "DirectSameSettings" is libavcodec alone with those
// settings, the figure to compare with. "DirectOwnThreads" lets libavcodec use its frame threads, which
// hold frames back and so cannot answer one frame per call; it is shown for scale only.
// "DecoderOverDirect" runs the decoder and libavcodec alone by turns in one loop and reports their
// ratio, the figure that holds up on a busy machine. On a busy
// machine: --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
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

// libavcodec alone, fed the byte-stream access units as they come.
struct DirectDecoder {
    explicit DirectDecoder(bool ownThreads)
    {
        av_log_set_level(AV_LOG_QUIET);
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        context = avcodec_alloc_context3(codec);
        if (ownThreads) {
            context->thread_count = 0;
        } else {
            context->flags |= AV_CODEC_FLAG_LOW_DELAY;
            context->thread_count = 1;
        }
        avcodec_open2(context, codec, nullptr);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
    }
    ~DirectDecoder()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
    void decode(const std::vector<uint8_t>& unit)
    {
        packet->data = const_cast<uint8_t*>(unit.data());
        packet->size = int(unit.size());
        avcodec_send_packet(context, packet);
        drain();
    }
    void drain()
    {
        while (avcodec_receive_frame(context, frame) == 0) {
            benchmark::DoNotOptimize(frame->data[0]);
            av_frame_unref(frame);
            ++frames;
        }
    }
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int64_t frames = 0;
};

void Direct(benchmark::State& state, bool ownThreads)
{
    const auto& units = Stream();
    DirectDecoder direct(ownThreads);
    for (auto _ : state) {
        for (const auto& unit : units) direct.decode(unit);
    }
    avcodec_send_packet(direct.context, nullptr);
    direct.drain();
    if (direct.frames != int64_t(state.iterations() * units.size())) state.SkipWithError("frames were lost");
    Report(state, direct.frames);
}

void BM_DirectSameSettings(benchmark::State& state) { Direct(state, false); }

void BM_DirectOwnThreads(benchmark::State& state) { Direct(state, true); }

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Both roads in one run, a pass of the stream each in turn (the order changing every iteration), so
// that whatever else the machine does falls on both alike: the decoder's CPU time over libavcodec's.
void BM_DecoderOverDirect(benchmark::State& state)
{
    const auto& units = Stream();
    KMBCAH264Decoder decoder;
    auto delegate = std::make_shared<CountingDelegate>();
    decoder.setDelegate(delegate);
    DirectDecoder direct(false);
    double decoderSeconds = 0;
    double directSeconds = 0;
    bool decoderFirst = true;
    for (auto _ : state) {
        for (int road = 0; road < 2; ++road) {
            const double start = ThreadCpuSeconds();
            if ((road == 0) == decoderFirst) {
                for (const auto& unit : units) decoder.decodeH264VideoData(unit.data(), unit.size());
                decoderSeconds += ThreadCpuSeconds() - start;
            } else {
                for (const auto& unit : units) direct.decode(unit);
                directSeconds += ThreadCpuSeconds() - start;
            }
        }
        decoderFirst = !decoderFirst;
    }
    const double frames = double(state.iterations() * units.size());
    state.counters["decoder_fps"] = frames / decoderSeconds;
    state.counters["direct_fps"] = frames / directSeconds;
    state.counters["ratio"] = decoderSeconds / directSeconds;
}

}  // namespace

// Single-threaded work is timed by the CPU it takes, which other programs on the machine disturb less
// than the wall clock; libavcodec's own threads only by the wall clock.
BENCHMARK(BM_Decoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectSameSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectOwnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecoderOverDirect)->Unit(benchmark::kMillisecond)->MinTime(5.0);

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
