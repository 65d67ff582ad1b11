/*
 * Takes encoded H.264 streams through the whole decoding path and compares what comes out with the
 * pictures that testvideo draws for the same frame numbers. Clip turns a stream into a format
 * description and length-prefixed frames, Sample wraps the bytes of one frame, and Session opens a
 * decoder whose callback appends to a vector owned by the test. The format has to exist first,
 * since the session is created from it and the samples carry it. Other tests cover refused
 * parameter sets, damaged data, invalidated sessions and the queue limit of the display layer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macos/platform/CoreMedia.h"
#include "macos/platform/DecompressionSession.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/SampleBufferDisplayLayer.h"
#include "macos/platform/tests/TestVideo.h"

using mk::DecompressionSession;
using mk::OSStatus;
using mk::PixelBuffer;
using mk::VideoFormatDescription;

namespace {

// One call of the decoder's callback. The image is null when the status reports bad data.
struct Output {
    OSStatus status;
    uint32_t flags;
    std::shared_ptr<PixelBuffer> image;
};

// A stream cut into what the session takes: its format from the first access unit's parameter sets,
// and each frame's slice as a length-prefixed sample.
struct Clip {
    // Stays null when the stream yields no access units or its parameter sets are refused, so the
    // tests assert it before they decode.
    std::shared_ptr<const VideoFormatDescription> format;
    std::vector<std::vector<uint8_t>> frames;

    explicit Clip(const testvideo::Stream& stream)
    {
        const std::vector<std::vector<uint8_t>> units = testvideo::Units(stream);
        EXPECT_EQ(units.size(), size_t(stream.frames)) << stream.name;
        // The ASSERT macros cannot be used in a constructor, so the empty case has to leave by
        // hand before units[0] is read.
        if (units.empty()) return;
        const std::vector<std::vector<uint8_t>> first = testvideo::NalUnits(units[0]);
        // The first access unit is expected to hold the sequence set, the picture set and one
        // slice, in that order; the next call relies on it.
        EXPECT_EQ(first.size(), 3u);
        EXPECT_EQ(VideoFormatDescription::createFromH264ParameterSets({first[0], first[1]}, 4, &format),
                  mk::kNoErr);
        for (const std::vector<uint8_t>& unit : units) {
            std::vector<std::vector<uint8_t>> nals = testvideo::NalUnits(unit);
            // The low five bits of the first byte give the unit's type: 1 is an ordinary slice and
            // 5 an IDR slice, so 0x65 stays. Parameter sets are dropped here because the session
            // already has them through the format.
            std::erase_if(
                nals, [](const std::vector<uint8_t>& n) { return (n[0] & 0x1F) != 1 && (n[0] & 0x1F) != 5; });
            frames.push_back(testvideo::LengthPrefixed(nals));
        }
    }
};

// Wraps the bytes in a block and the block in a sample. The format may be null, as in the display
// layer test, where nothing is decoded.
std::shared_ptr<mk::SampleBuffer> Sample(std::vector<uint8_t> bytes,
                                         const std::shared_ptr<const VideoFormatDescription>& format)
{
    std::shared_ptr<mk::BlockBuffer> block;
    EXPECT_EQ(mk::BlockBuffer::createWithMemoryBlock(std::move(bytes), &block), mk::kNoErr);
    std::shared_ptr<mk::SampleBuffer> sample;
    EXPECT_EQ(mk::SampleBuffer::createReady(block, format, &sample), mk::kNoErr);
    return sample;
}

// The callback keeps a reference to outputs, so the vector must outlive the session. The tests
// declare it first, which makes it the last to be destroyed.
std::shared_ptr<DecompressionSession> Session(const std::shared_ptr<const VideoFormatDescription>& format,
                                              std::vector<Output>& outputs)
{
    std::shared_ptr<DecompressionSession> session;
    EXPECT_EQ(DecompressionSession::create(
                  format, PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange,
                  [&outputs](OSStatus status, uint32_t flags, std::shared_ptr<PixelBuffer> image) {
                      outputs.push_back(Output{status, flags, std::move(image)});
                  },
                  &session),
              mk::kNoErr);
    return session;
}

}  // namespace

TEST(VideoFormatDescriptionTest, PictureSizeComesFromTheSequenceParameterSet)
{
    for (const testvideo::Stream& stream : {testvideo::kSmall, testvideo::kOtherSize, testvideo::kFullHd}) {
        const Clip clip(stream);
        ASSERT_TRUE(clip.format) << stream.name;
        // 1080 lines are coded as 1088 and cropped.
        EXPECT_EQ(clip.format->dimensions().width, stream.width) << stream.name;
        EXPECT_EQ(clip.format->dimensions().height, stream.height) << stream.name;
        // 1 is the H.264 code for 4:2:0 chroma.
        EXPECT_EQ(clip.format->chromaFormat(), 1);
        EXPECT_EQ(clip.format->bitDepth(), 8);
        EXPECT_EQ(clip.format->nalUnitHeaderLength(), 4);
    }
}

TEST(VideoFormatDescriptionTest, RefusesWhatIsNotAParameterSetPair)
{
    const std::vector<std::vector<uint8_t>> first =
        testvideo::NalUnits(testvideo::Units(testvideo::kSmall)[0]);
    ASSERT_GE(first.size(), 2u);
    const std::vector<uint8_t>& sps = first[0];
    const std::vector<uint8_t>& pps = first[1];
    // Five bytes hold the unit header, the profile, the constraint flags, the level and just one
    // byte of the fields that follow.
    const std::vector<uint8_t> cut(sps.begin(), sps.begin() + 5);
    std::vector<uint8_t> zeros = sps;
    // The first four bytes stay, so the set still looks like one by its header. The
    // variable-length numbers after them each need a 1 bit to end, and there is none.
    std::fill(zeros.begin() + 4, zeros.end(), 0);
    struct Case {
        const char* what;
        // Spans only point at the bytes, so the vectors above must live as long as the cases.
        std::vector<std::span<const uint8_t>> sets;
        int length;
    };
    const Case cases[] = {
        {"no picture parameter set", {sps}, 4},    {"picture set first", {pps, sps}, 4},
        {"two sequence sets", {sps, sps}, 4},      {"length of 3 bytes", {sps, pps}, 3},
        {"sequence set cut short", {cut, pps}, 4}, {"sequence set of zeros", {zeros, pps}, 4},
    };
    for (const Case& c : cases) {
        std::shared_ptr<const VideoFormatDescription> format;
        EXPECT_EQ(VideoFormatDescription::createFromH264ParameterSets(c.sets, c.length, &format),
                  mk::kCMFormatDescriptionError_InvalidParameter)
            << c.what;
        // A refused call leaves the caller's pointer null.
        EXPECT_FALSE(format) << c.what;
    }
    std::shared_ptr<const VideoFormatDescription> format;
    // The same pair passes with 2-byte lengths, so the case with 3 above fails because of its
    // length alone.
    EXPECT_EQ(VideoFormatDescription::createFromH264ParameterSets({sps, pps}, 2, &format), mk::kNoErr);
}

TEST(DecompressionSessionTest, FramesMatchTheEncodedPicturesInDecodeOrder)
{
    for (const testvideo::Stream& stream : {testvideo::kSmall, testvideo::kSmallVideoRange}) {
        const Clip clip(stream);
        ASSERT_TRUE(clip.format);
        std::vector<Output> outputs;
        const std::shared_ptr<DecompressionSession> session = Session(clip.format, outputs);
        ASSERT_TRUE(session);
        for (size_t n = 0; n < clip.frames.size(); ++n) {
            // Starts at a value the decoder is not expected to give, so the 0 below proves that
            // decodeFrame wrote to it.
            uint32_t flags = 99;
            EXPECT_EQ(session->decodeFrame(*Sample(clip.frames[n], clip.format), &flags), mk::kNoErr);
            EXPECT_EQ(flags, 0u);
            // The callback has run before the call returned.
            ASSERT_EQ(outputs.size(), n + 1);
            const Output& out = outputs.back();
            EXPECT_EQ(out.status, mk::kNoErr);
            ASSERT_TRUE(out.image);
            EXPECT_EQ(out.image->pixelFormatType(), PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange);
            EXPECT_EQ(out.image->width(), stream.width);
            EXPECT_EQ(out.image->height(), stream.height);
            // Video range comes out expanded to full range, so both streams match the same pictures.
            const testvideo::Match match =
                testvideo::Compare(testvideo::MakePicture(int(n), stream.width, stream.height), *out.image);
            // Coding loses detail, so the pictures are compared by a level in dB and not byte for
            // byte. The weakest of the planes has to pass, which keeps good luma from hiding wrong
            // colour.
            EXPECT_GT(match.worst(), 38.0) << stream.name << " frame " << n << ": " << match.luma << "/"
                                           << match.cb << "/" << match.cr << " dB";
            // Against the neighbouring picture the moving block is out of place.
            const testvideo::Match next = testvideo::Compare(
                testvideo::MakePicture(int(n) + 1, stream.width, stream.height), *out.image);
            // Shows that the comparison can tell neighbouring frames apart: if the right picture
            // reaches 42 dB, the next one must stay below 36. Otherwise a decoder that ran one
            // frame late could pass unnoticed.
            EXPECT_LT(next.luma, match.luma - 6.0) << stream.name << " frame " << n;
        }
    }
}

TEST(DecompressionSessionTest, ReportsDataItCannotReadAndKeepsDecodingAfterTheNextIdr)
{
    const Clip clip(testvideo::kSmall);
    ASSERT_TRUE(clip.format);
    std::vector<Output> outputs;
    const std::shared_ptr<DecompressionSession> session = Session(clip.format, outputs);
    ASSERT_TRUE(session);

    // An IDR slice whose body is noise.
    std::vector<uint8_t> damaged = clip.frames[0];
    // The first 8 bytes stay: the 4-byte length, the unit header and the start of the slice
    // header. The sample is therefore still framed correctly and only its content is wrong. The
    // formula gives the same noise on each run, starting with 191 at i = 8.
    for (size_t i = 8; i < damaged.size(); ++i) damaged[i] = uint8_t(i * 151 + 7);
    EXPECT_EQ(session->decodeFrame(*Sample(damaged, clip.format)), mk::kVTVideoDecoderBadDataErr);
    ASSERT_EQ(outputs.size(), 1u);
    // A decoding error is reported twice, by the return value and through the callback, with the
    // same code.
    EXPECT_EQ(outputs[0].status, mk::kVTVideoDecoderBadDataErr);
    EXPECT_FALSE(outputs[0].image);

    // A unit length that runs past the sample.
    std::vector<uint8_t> overlong = clip.frames[1];
    // This is the highest byte of a big-endian length, so the unit now claims more than two
    // billion bytes.
    overlong[0] = 0x7F;
    EXPECT_EQ(session->decodeFrame(*Sample(overlong, clip.format)), mk::kVTVideoDecoderBadDataErr);

    // The same session goes on after two errors. Frame 0 is used because an IDR picture needs no
    // earlier picture to refer to.
    EXPECT_EQ(session->decodeFrame(*Sample(clip.frames[0], clip.format)), mk::kNoErr);
    ASSERT_TRUE(outputs.back().image);
    EXPECT_GT(testvideo::Compare(testvideo::MakePicture(0, 320, 240), *outputs.back().image).worst(), 38.0);
}

TEST(DecompressionSessionTest, InvalidatedOrFailingSessionAnswersTheSystemsCodes)
{
    const Clip clip(testvideo::kSmall);
    ASSERT_TRUE(clip.format);
    std::vector<Output> outputs;
    std::shared_ptr<DecompressionSession> session = Session(clip.format, outputs);
    ASSERT_TRUE(session);

    // Armed for one decode: the error reaches both the callback and the caller, and the next frame
    // decodes normally.
    session->failNextDecode(mk::kVTVideoDecoderMalfunctionErr);
    EXPECT_EQ(session->decodeFrame(*Sample(clip.frames[0], clip.format)), mk::kVTVideoDecoderMalfunctionErr);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].status, mk::kVTVideoDecoderMalfunctionErr);
    // Only that one frame.
    EXPECT_EQ(session->decodeFrame(*Sample(clip.frames[0], clip.format)), mk::kNoErr);
    // A malfunction does not end the session, unlike the invalid-session code below.
    EXPECT_TRUE(session->isValid());

    session->failNextDecode(mk::kVTInvalidSessionErr);
    EXPECT_EQ(session->decodeFrame(*Sample(clip.frames[1], clip.format)), mk::kVTInvalidSessionErr);
    // This code also invalidates the session for good, so the next decode fails although nothing
    // was armed for it.
    EXPECT_FALSE(session->isValid());
    EXPECT_EQ(session->decodeFrame(*Sample(clip.frames[1], clip.format)), mk::kVTInvalidSessionErr);

    // Emptied first because the new session appends to the same vector.
    outputs.clear();
    session = Session(clip.format, outputs);
    session->invalidate();
    EXPECT_EQ(session->decodeFrame(*Sample(clip.frames[0], clip.format)), mk::kVTInvalidSessionErr);
    // An invalidated session refuses before it reaches the callback, so the return value is the
    // only sign of the failure.
    EXPECT_TRUE(outputs.empty());
}

TEST(DecompressionSessionTest, CreationRefusesWhatItCannotDeliver)
{
    const Clip clip(testvideo::kSmall);
    ASSERT_TRUE(clip.format);
    const auto callback = [](OSStatus, uint32_t, std::shared_ptr<PixelBuffer>) {};
    std::shared_ptr<DecompressionSession> session;
    EXPECT_EQ(DecompressionSession::create(nullptr, PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange, callback,
                                           &session),
              mk::kVTParameterErr);
    // A session without a callback would have nowhere to deliver its pictures, so a null one is a
    // parameter error just like a null format.
    EXPECT_EQ(DecompressionSession::create(clip.format, PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange,
                                           nullptr, &session),
              mk::kVTParameterErr);
    // '420v', the video-range twin.
    EXPECT_EQ(DecompressionSession::create(clip.format, 0x34323076, callback, &session),
              mk::kVTPixelTransferNotSupportedErr);
    // None of the three refusals may have left a session behind.
    EXPECT_FALSE(session);

    // High 4:4:4, 320 x 240: readable, but not a 4:2:0 stream.
    const std::vector<uint8_t> sps444{0x67, 244, 0, 30, 0x91, 0x96, 0x81, 0x41, 0xF9};
    std::shared_ptr<const VideoFormatDescription> format;
    // Only the sequence set is replaced; the picture set is borrowed from the clip. Reading the
    // pair succeeds, so the refusal comes later, when a session is asked for.
    ASSERT_EQ(VideoFormatDescription::createFromH264ParameterSets({sps444, clip.format->parameterSets()[1]},
                                                                  4, &format),
              mk::kNoErr);
    EXPECT_EQ(format->chromaFormat(), 3);
    EXPECT_EQ(format->dimensions().width, 320);
    EXPECT_EQ(format->dimensions().height, 240);
    // The requested output format is the supported one here, so this code blames the stream, while
    // the one for '420v' above blames the output.
    EXPECT_EQ(DecompressionSession::create(format, PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange, callback,
                                           &session),
              mk::kVTVideoDecoderUnsupportedDataFormatErr);
    EXPECT_FALSE(session);
}

TEST(SampleBufferDisplayLayerTest, ReadyUntilItsQueueIsFullAndAgainAfterFlush)
{
    mk::SampleBufferDisplayLayer layer;
    // One sample serves for all the calls: the queue counts entries and does not merge repeats.
    const auto sample = Sample({0, 0, 0, 1, 0x65}, nullptr);
    for (size_t i = 0; i < mk::SampleBufferDisplayLayer::kQueueCapacity; ++i) {
        EXPECT_TRUE(layer.isReadyForMoreMediaData());
        layer.enqueueSampleBuffer(sample);
    }
    EXPECT_FALSE(layer.isReadyForMoreMediaData());
    layer.enqueueSampleBuffer(sample);
    // A sample offered to a full queue is dropped: it neither grows the queue nor raises an error,
    // so callers have to ask isReadyForMoreMediaData() first.
    EXPECT_EQ(layer.enqueuedSamples().size(), mk::SampleBufferDisplayLayer::kQueueCapacity);
    layer.flush();
    EXPECT_TRUE(layer.isReadyForMoreMediaData());
    EXPECT_TRUE(layer.enqueuedSamples().empty());
}
