/*
 * Drives the H.264 decoder in two ways: with short hand-made buffers, to pin how it finds and
 * classifies units, and with encoded test streams, to compare the decoded pictures with the ones
 * they were made from. Units go in through Feed, frames come back through the Collector set as
 * delegate, and log marks count what the decoder reported in between. Order matters in the stream
 * tests: a stream's first unit carries the parameter sets and the IDR, and the later ones hold
 * slices that build on earlier pictures. Failures are provoked by damaged bytes or by telling the
 * session to fail.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "macos/app/services/KMBCAH264Decoder.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/tests/TestVideo.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Keeps the frames in order of arrival, so a test can count them after feeding and match each with
// its source picture. The vector has no lock, which is why the test that decodes on a queue waits
// for its counter before it reads the frames.
class Collector : public KMBCAH264DecoderDelegate {
public:
    void displayDecodedFrame(const std::shared_ptr<mk::PixelBuffer>& imageBuffer) override
    {
        frames.push_back(imageBuffer);
    }
    std::vector<std::shared_ptr<mk::PixelBuffer>> frames;
};

// New log lines with the text since the mark.
class LogMark {
public:
    explicit LogMark(std::string text) : text_(std::move(text)), before_(mk::SystemLog::count(text_)) {}
    // The log is shared by the whole test program, so the count taken at construction is
    // subtracted. A mark must therefore be made before the call whose lines it is to count.
    size_t added() const { return mk::SystemLog::count(text_) - before_; }

private:
    // Must stay declared ahead of before_: members are initialised in declaration order, and the
    // first count already reads text_.
    std::string text_;
    size_t before_;
};

// Lays units end to end, so positions follow from the sizes: kLong, kSps, kLong and kPps take 4 +
// 8 + 4 + 4 = 20 bytes, and a slice added after them has its start code at index 20.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void Feed(KMBCAH264Decoder& decoder, const Bytes& unit)
{
    decoder.decodeH264VideoData(unit.data(), unit.size());
}

// The access unit with the start code in front of each slice made 3 or 4 bytes long.
Bytes WithSliceStartCodes(const Bytes& unit, int length)
{
    Bytes out;
    for (const Bytes& nal : testvideo::NalUnits(unit)) {
        // The low five bits of a unit's first byte are its type: 1 is a slice of a non-IDR
        // picture, 5 a slice of an IDR picture. So 0x41 & 0x1F gives 1 and 0x65 & 0x1F gives 5.
        const bool slice = (nal[0] & 0x1F) == 1 || (nal[0] & 0x1F) == 5;
        // Units that are not slices keep the 4-byte code whatever length is asked for. A unit with
        // one slice is therefore exactly one byte shorter at length 3 than at length 4.
        if (!slice || length == 4) out.push_back(0);
        out.insert(out.end(), {0, 0, 1});
        out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

// The first bytes give the types: 0x67 & 0x1F is 7, a sequence parameter set, and 0x68 & 0x1F is
// 8, a picture parameter set. Neither array includes a start code, so a test can put either length
// in front.
const Bytes kSps{0x67, 0x42, 0xC0, 0x1E, 0xDA, 0x02, 0x80, 0xBF};
const Bytes kPps{0x68, 0xCE, 0x3C, 0x80};
const Bytes kLong{0, 0, 0, 1};
const Bytes kShort{0, 0, 1};

}  // namespace

// The answer is the number of bytes to skip, and 0 means that no start code stands at the very
// beginning. A buffer that ends right after the code still counts, while three zeros without the 1
// do not.
TEST(KMBCAH264DecoderTest, StartCodeLength)
{
    struct Case {
        Bytes bytes;
        int length;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 0x65}, 4}, {{0, 0, 0, 1}, 4}, {{0, 0, 1, 0x65}, 3}, {{0, 0, 1}, 3},
        {{0, 0, 0}, 0},          {{0, 0}, 0},       {{0, 1, 0, 1}, 0},    {{1, 0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KMBCAH264Decoder::getNALHeaderLen(c.bytes.data(), c.bytes.size()), c.length)
            << testing::PrintToString(c.bytes);
    }
    // The size claims four readable bytes here, so the pointer itself has to be checked before
    // anything is read.
    EXPECT_EQ(KMBCAH264Decoder::getNALHeaderLen(nullptr, 4), 0);
}

// The answer names the unit that decides how a buffer is handled: 1 for an IDR slice, 2 and 3 for
// other slices with and without reference use, 4, 5 and 6 for a sequence set, a picture set and
// SEI, and 0 for none of these. With an IDR, iIndex is where its start code begins and iCount how
// long that code is. For the other slices pbCount holds the length.
TEST(KMBCAH264DecoderTest, ClassifiesCraftedBuffers)
{
    // The 0xAB bytes contain no start code. In the last case the IDR's code begins at 4 + 8 + 4 +
    // 320 = 336, so a search limited to the first 300 bytes ends with the sequence set's answer,
    // 4.
    Bytes filler(320, 0xAB);
    filler[0] = 0x0C;  // a filler-data unit that pushes what follows out of the first 300 bytes
    struct Case {
        const char* what;
        Bytes bytes;
        int answer;
        size_t iIndex;
        int iCount;
        int pbCount;
    };
    const Case cases[] = {
        {"no start code", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, 0, 0, 0, 0},
        {"access-unit delimiter only", Concat({kLong, {0x09, 0xF0}}), 0, 0, 0, 0},
        {"IDR", Concat({kLong, {0x65, 0x88, 0x84}}), 1, 0, 4, 0},
        {"parameter sets, then an IDR with a 3-byte start code",
         Concat({kLong, kSps, kLong, kPps, kShort, {0x65, 0x88, 0x84}}), 1, 20, 3, 0},
        {"IDR after the delimiter", Concat({kShort, {0x09, 0xF0}, kLong, {0x25, 0xB8}}), 1, 5, 4, 0},
        {"reference slice", Concat({kLong, {0x41, 0x9A, 0x02}}), 2, 0, 0, 4},
        {"reference slice, 3-byte start code", Concat({kShort, {0x21, 0x9A, 0x02}}), 2, 0, 0, 3},
        {"non-reference slice", Concat({kShort, {0x01, 0x9E, 0x02}}), 3, 0, 0, 3},
        {"sequence parameter set", Concat({kLong, kSps}), 4, 0, 0, 0},
        {"picture parameter set", Concat({kLong, kPps}), 5, 0, 0, 0},
        {"parameter sets and SEI", Concat({kLong, kSps, kLong, kPps, kShort, {0x06, 0x05, 0x01, 0x80}}), 6, 0,
         0, 0},
        {"length-prefixed IDR", {0, 0, 0, 3, 0x65, 0x88, 0x84}, 1, 0, 4, 0},
        {"length-prefixed PPS", Concat({{0, 0, 0, 4}, kPps}), 5, 0, 0, 0},
        {"IDR beyond the first 300 bytes", Concat({kLong, kSps, kLong, filler, kLong, {0x65, 0x88, 0x84}}), 4,
         0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new decoder for each case, because the parameter sets and positions found in one
        // buffer are kept in the object and could show up in the next case.
        KMBCAH264Decoder decoder;
        EXPECT_EQ(decoder.analyticalData(c.bytes.data(), c.bytes.size()), c.answer) << c.what;
        EXPECT_EQ(decoder.iIndex(), c.iIndex) << c.what;
        EXPECT_EQ(decoder.iCount(), c.iCount) << c.what;
        EXPECT_EQ(decoder.pbCount(), c.pbCount) << c.what;
    }
}

TEST(KMBCAH264DecoderTest, RemembersParameterSetsAndAsksForANewDecoderOnlyWhenTheyChange)
{
    KMBCAH264Decoder decoder;
    // Each unit up to the next start code, the 4-byte one's leading zero not included.
    const Bytes sei{0x06, 0x05, 0x01, 0x80};
    // All four units use 4-byte codes, so a set copied one byte too far would end in an extra zero
    // and fail the comparisons with kSps, kPps and sei below.
    const Bytes headers = Concat({kLong, kSps, kLong, kPps, kLong, sei, kLong, {0x65, 0x88}});
    EXPECT_EQ(decoder.analyticalData(headers.data(), headers.size()), 1);
    EXPECT_EQ(decoder.sps(), kSps);
    EXPECT_EQ(decoder.pps(), kPps);
    EXPECT_EQ(decoder.sei(), sei);
    EXPECT_TRUE(decoder.needsReinit());

    KMBCAH264Decoder again;
    again.analyticalData(headers.data(), headers.size());
    const Bytes changedSei = Concat({kLong, {0x06, 0x05, 0x01, 0x81}});
    // Same sets again, or only the SEI new: no new decoder.
    Feed(again, headers);
    // Analysing alone leaves the request for a new decoder standing, as the first decoder showed.
    // Feeding the same buffer acts on it and clears it.
    EXPECT_FALSE(again.needsReinit());
    again.analyticalData(headers.data(), headers.size());
    again.analyticalData(changedSei.data(), changedSei.size());
    EXPECT_FALSE(again.needsReinit());
    // The 4 skips the start code, since the stored SEI is the bare unit.
    EXPECT_EQ(again.sei(), Bytes(changedSei.begin() + 4, changedSei.end()));

    Bytes otherPps = kPps;
    // One changed byte is enough: the stored set is compared by content, and a picture set that
    // arrives without a sequence set can also ask for a new decoder.
    otherPps.back() = 0x88;
    const Bytes ppsOnly = Concat({kLong, otherPps});
    EXPECT_EQ(again.analyticalData(ppsOnly.data(), ppsOnly.size()), 5);
    EXPECT_TRUE(again.needsReinit());
    EXPECT_EQ(again.pps(), otherPps);
}

// Runs the whole small stream through one decoder. The single success line shows that the session
// was made once and reused, and the equal counts show that each unit delivered one picture by the
// time Feed returned.
TEST(KMBCAH264DecoderTest, StreamDecodesToThePicturesItWasEncodedFrom)
{
    const auto units = testvideo::Units(testvideo::kSmall);
    ASSERT_EQ(units.size(), size_t(testvideo::kSmall.frames));
    KMBCAH264Decoder decoder;
    auto collector = std::make_shared<Collector>();
    decoder.setDelegate(collector);
    const LogMark success("Init H264 hardware decoder success");

    for (const Bytes& unit : units) Feed(decoder, unit);

    EXPECT_EQ(success.added(), 1u);
    ASSERT_EQ(collector->frames.size(), units.size());
    for (size_t n = 0; n < units.size(); ++n) {
        const mk::PixelBuffer& frame = *collector->frames[n];
        EXPECT_EQ(frame.pixelFormatType(), mk::PixelBuffer::kFormat420YpCbCr8BiPlanarFullRange);
        // The source picture is drawn again from the frame number, so a frame that is late,
        // repeated or out of order is compared with the wrong picture.
        const testvideo::Picture source = testvideo::MakePicture(int(n), frame.width(), frame.height());
        const testvideo::Match match = testvideo::Compare(source, frame);
        EXPECT_GT(match.worst(), 38.0)
            << "frame " << n << ": " << match.luma << "/" << match.cb << "/" << match.cr;
        // The moving block stands where this frame put it.
        const int x = testvideo::BlockLeft(int(n), frame.width()) + 4;
        // Four samples in from the block's left and top edges, away from the border, where
        // compression blurs the block into its surroundings. The tolerance of 6 covers the coding
        // loss that remains.
        const int y = testvideo::BlockTop(frame.height()) + 4;
        EXPECT_NEAR(frame.lumaAt(x, y), 235, 6) << "frame " << n;
        EXPECT_NEAR(frame.cbAt(x, y), 90, 6) << "frame " << n;
        EXPECT_NEAR(frame.crAt(x, y), 200, 6) << "frame " << n;
    }
}

TEST(KMBCAH264DecoderTest, ChangedSequenceParameterSetMakesANewDecoder)
{
    const auto small = testvideo::Units(testvideo::kSmall);
    const auto other = testvideo::Units(testvideo::kOtherSize);
    ASSERT_GE(small.size(), 4u);
    ASSERT_GE(other.size(), 2u);
    KMBCAH264Decoder decoder;
    auto collector = std::make_shared<Collector>();
    decoder.setDelegate(collector);
    const LogMark success("Init H264 hardware decoder success");

    for (size_t n = 0; n < 3; ++n) Feed(decoder, small[n]);
    // Holding the session here keeps the object alive after the decoder drops it. Its address
    // can't be reused for the second session, so the pointer comparison below is sound, and its
    // validity can still be asked.
    const std::shared_ptr<mk::DecompressionSession> first = decoder.decoder();
    ASSERT_TRUE(first);
    // The same parameter sets in front of an IDR keep the decoder.
    Feed(decoder, small[0]);
    EXPECT_EQ(decoder.decoder(), first);
    EXPECT_EQ(success.added(), 1u);

    for (size_t n = 0; n < 2; ++n) Feed(decoder, other[n]);
    EXPECT_NE(decoder.decoder(), first);
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(success.added(), 2u);
    EXPECT_EQ(decoder.formatDescription()->dimensions().width, testvideo::kOtherSize.width);
    // Three units, the repeated first one and two of the other size make 3 + 1 + 2 = 6 frames.
    // Index 3 is the repeat at the old width, and indexes 4 and 5 are pictures 0 and 1 of the
    // other stream.
    ASSERT_EQ(collector->frames.size(), 6u);
    EXPECT_EQ(collector->frames[3]->width(), 320);
    for (size_t n = 4; n < 6; ++n) {
        const mk::PixelBuffer& frame = *collector->frames[n];
        ASSERT_EQ(frame.width(), testvideo::kOtherSize.width);
        ASSERT_EQ(frame.height(), testvideo::kOtherSize.height);
        EXPECT_GT(testvideo::Compare(testvideo::MakePicture(int(n - 4), frame.width(), frame.height()), frame)
                      .worst(),
                  38.0);
    }
}

// Feeds the same pictures to two decoders, one with 4-byte and one with 3-byte slice codes. A
// sample always needs a 4-byte length, so a 3-byte code can't be overwritten in place. A slice of
// 100 bytes takes 103 bytes with its short code and 104 as a sample.
TEST(KMBCAH264DecoderTest, ThreeByteStartCodeMakesTheCopyOneByteLonger)
{
    const auto units = testvideo::Units(testvideo::kSmall);
    ASSERT_GE(units.size(), 3u);
    auto layer = std::make_shared<mk::SampleBufferDisplayLayer>();
    KMBCAH264Decoder longCodes;
    KMBCAH264Decoder shortCodes;
    auto longFrames = std::make_shared<Collector>();
    auto shortFrames = std::make_shared<Collector>();
    longCodes.setDelegate(longFrames);
    shortCodes.setDelegate(shortFrames);
    shortCodes.setDisplayLayer(layer);

    for (size_t n = 0; n < 3; ++n) {
        const Bytes unit = WithSliceStartCodes(units[n], 4);
        const Bytes cut = WithSliceStartCodes(units[n], 3);
        ASSERT_EQ(cut.size() + 1, unit.size()) << "frame " << n;
        Feed(longCodes, unit);
        Feed(shortCodes, cut);
        EXPECT_EQ(n == 0 ? shortCodes.iCount() : shortCodes.pbCount(), 3);

        // The sample is the slice behind a 4-byte length, one byte more than the slice's bytes from
        // its start code on.
        ASSERT_EQ(layer->enqueuedSamples().size(), n + 1);
        const mk::BlockBuffer& block = *layer->enqueuedSamples()[n]->dataBuffer();
        // The first unit has parameter sets in front of its IDR, which don't go into the sample,
        // so counting starts at the slice. The later units begin with their slice.
        const size_t from = n == 0 ? shortCodes.iIndex() : 0;
        ASSERT_EQ(block.dataLength(), cut.size() - from + 1);
        const Bytes sample(block.data(), block.data() + block.dataLength());
        const size_t length = sample.size() - 4;
        // The length is written with its highest byte first and doesn't count its own four bytes:
        // a slice of 300 bytes gives 0, 0, 1, 44.
        EXPECT_EQ(
            Bytes(sample.begin(), sample.begin() + 4),
            (Bytes{uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)}));
        EXPECT_EQ(Bytes(sample.begin() + 4, sample.end()), Bytes(cut.begin() + long(from + 3), cut.end()));
    }
    // And the pictures are the same to the byte.
    ASSERT_EQ(longFrames->frames.size(), 3u);
    ASSERT_EQ(shortFrames->frames.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_TRUE(testvideo::SamePixels(*longFrames->frames[n], *shortFrames->frames[n])) << "frame " << n;
    }
}

TEST(KMBCAH264DecoderTest, BufferShorterThanFiveBytesIsRefused)
{
    const auto units = testvideo::Units(testvideo::kSmall);
    ASSERT_FALSE(units.empty());
    KMBCAH264Decoder decoder;
    auto collector = std::make_shared<Collector>();
    decoder.setDelegate(collector);
    // One good picture first, so the end of the test can show that refused buffers neither drop
    // the session nor deliver a frame.
    Feed(decoder, units[0]);
    ASSERT_EQ(collector->frames.size(), 1u);

    const LogMark refused("H264 data too short:");
    // Each on the heap at its own size, so a read past the end is caught by the address sanitizer.
    for (size_t size = 0; size < 5; ++size) {
        // A size of 0 still gets one byte of storage, so the decoder sees a real pointer and has
        // to refuse because of the size.
        const std::unique_ptr<uint8_t[]> bytes(new uint8_t[size == 0 ? 1 : size]);
        std::fill(bytes.get(), bytes.get() + size, 0);
        if (size == 4) bytes[3] = 1;  // a bare start code, or a length of 0 = size - 4
        EXPECT_EQ(decoder.analyticalData(bytes.get(), size), 0) << size;
        decoder.decodeH264VideoData(bytes.get(), size);
    }
    // Five sizes, each refused once by the analysis and once by the decoding call, make 10 lines.
    EXPECT_EQ(refused.added(), 10u);
    EXPECT_EQ(collector->frames.size(), 1u);
    EXPECT_TRUE(decoder.decoder());
}

TEST(KMBCAH264DecoderTest, FailedFrameAnswersNoneInsteadOfThePreviousPicture)
{
    const auto units = testvideo::Units(testvideo::kSmall);
    ASSERT_GE(units.size(), 2u);
    KMBCAH264Decoder decoder;
    Feed(decoder, units[0]);
    ASSERT_TRUE(decoder.decoder());

    // Takes the last unit, which is the slice even where parameter sets come first, and gives it
    // the length prefix that decode expects in place of a start code.
    const auto sliceOf = [](const Bytes& unit) {
        return testvideo::LengthPrefixed({testvideo::NalUnits(unit).back()});
    };
    std::shared_ptr<mk::PixelBuffer> good = decoder.decode(sliceOf(units[1]));
    ASSERT_TRUE(good);
    EXPECT_EQ(good.use_count(), 1);  // the decoder keeps no reference of its own

    Bytes damaged = sliceOf(units[0]);
    // Leaves the 4-byte length and the first four bytes of the slice as they are, so the sample
    // still looks like a slice and fails only on its contents. The formula gives the same bytes on
    // each run, for example 191 at index 8.
    for (size_t i = 8; i < damaged.size(); ++i) damaged[i] = uint8_t(i * 151 + 7);
    const LogMark badData("Decode failed status=-12909(Bad data)");
    EXPECT_FALSE(decoder.decode(std::move(damaged)));
    EXPECT_EQ(badData.added(), 1u);
    // Still a single owner: the failed call neither returned the earlier picture nor kept hold of
    // it.
    EXPECT_EQ(good.use_count(), 1);
}

TEST(KMBCAH264DecoderTest, DecoderTroubleIsLoggedAndAnInvalidSessionIsMadeAgain)
{
    const auto units = testvideo::Units(testvideo::kSmall);
    ASSERT_GE(units.size(), 4u);
    KMBCAH264Decoder decoder;
    auto collector = std::make_shared<Collector>();
    decoder.setDelegate(collector);
    Feed(decoder, units[0]);
    ASSERT_TRUE(decoder.decoder());

    const LogMark malfunction("Decode failed status: kVTVideoDecoderMalfunctionErr");
    // The failure applies to one decode, so each step below arms it again on the session that is
    // current then.
    decoder.decoder()->failNextDecode(mk::kVTVideoDecoderMalfunctionErr);
    Feed(decoder, units[1]);
    EXPECT_EQ(malfunction.added(), 1u);
    EXPECT_TRUE(decoder.decoder());

    const LogMark other("Decode failed status=-12904");
    decoder.decoder()->failNextDecode(mk::kVTAllocationFailedErr);
    Feed(decoder, units[1]);
    // This text has an equals sign where the malfunction line has a colon, so the two marks count
    // different lines.
    EXPECT_EQ(other.added(), 1u);

    const LogMark invalid("Invalid session, reset decoder session");
    // Made after the first session was created, so the 1 expected below stands for the replacement
    // alone.
    const LogMark success("Init H264 hardware decoder success");
    decoder.decoder()->failNextDecode(mk::kVTInvalidSessionErr);
    Feed(decoder, units[2]);
    EXPECT_EQ(invalid.added(), 1u);
    EXPECT_FALSE(decoder.decoder());
    // The stored parameter sets make the next decoder, which starts again at the next IDR.
    Feed(decoder, units[0]);
    EXPECT_TRUE(decoder.decoder());
    EXPECT_EQ(success.added(), 1u);
    // The three failed units delivered nothing, which leaves the first picture and the one from
    // the new session.
    EXPECT_EQ(collector->frames.size(), 2u);
    EXPECT_GT(testvideo::Compare(testvideo::MakePicture(0, 320, 240), *collector->frames.back()).worst(),
              38.0);
}

TEST(KMBCAH264DecoderTest, UnreadableParameterSetsMakeNoDecoder)
{
    KMBCAH264Decoder decoder;
    auto collector = std::make_shared<Collector>();
    decoder.setDelegate(collector);
    // Begins like kSps but goes on with zeros, so it is recognised and stored as a sequence set
    // and fails only when a format is made from it.
    const Bytes zeros{0x67, 0x42, 0xC0, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
    const LogMark fail("Init H264 hardware decoder fail: -12710");
    Feed(decoder, Concat({kLong, zeros, kLong, kPps, kLong, {0x65, 0x88, 0x84, 0x00}}));
    EXPECT_EQ(fail.added(), 1u);
    EXPECT_FALSE(decoder.decoder());
    EXPECT_TRUE(collector->frames.empty());
    // Slices before any parameter set are passed over quietly.
    KMBCAH264Decoder fresh;
    // The common beginning of the success and the failure line, so an attempt of either outcome
    // would be counted.
    const LogMark tried("Init H264 hardware decoder");
    Feed(fresh, Concat({kLong, {0x65, 0x88, 0x84, 0x00}}));
    EXPECT_EQ(tried.added(), 0u);
}

TEST(KMBCAH264DecoderTest, DisplayLayerGetsEachSampleOnTheMainQueueWhileItIsReady)
{
    const auto units = testvideo::Units(testvideo::kSmall);
    ASSERT_GE(units.size(), 3u);
    std::vector<std::string> offMain;
    // Collects the names of interface calls made away from the main thread. The list has to be
    // empty at the end, although the decoding runs on a queue.
    mk::MainThreadChecker::setHandler([&offMain](const std::string& api) { offMain.push_back(api); });
    auto layer = std::make_shared<mk::SampleBufferDisplayLayer>();
    KMBCAH264Decoder decoder;
    auto collector = std::make_shared<Collector>();
    decoder.setDelegate(collector);
    decoder.setDisplayLayer(layer);

    // From a decoding queue, as a stream receiver would call it; the test's thread is the main thread.
    std::atomic<int> done{0};
    const mk::DispatchQueue queue = mk::DispatchQueue::serial("h264.decode");
    for (size_t n = 0; n < 3; ++n) {
        // The queue is serial, so the units are decoded in stream order. The lambda takes n by
        // value because the loop moves on, while the rest are locals that outlive the work, since
        // the test waits for all three.
        queue.async([&decoder, &units, &done, n] {
            Feed(decoder, units[n]);
            ++done;
        });
    }
    while (done.load() < 3) mk::MainLoop::runUntilIdle();

    ASSERT_EQ(layer->enqueuedSamples().size(), 3u);
    for (const auto& sample : layer->enqueuedSamples()) EXPECT_TRUE(sample->displayImmediately());
    // The samples own their bytes: still the slice, well after the decoder let its copy go.
    const Bytes slice = testvideo::NalUnits(units[2]).back();
    const mk::BlockBuffer& last = *layer->enqueuedSamples()[2]->dataBuffer();
    EXPECT_EQ(Bytes(last.data() + 4, last.data() + last.dataLength()), slice);
    EXPECT_EQ(collector->frames.size(), 3u);

    // A full layer takes nothing more, but the frames are still decoded.
    while (layer->isReadyForMoreMediaData()) layer->enqueueSampleBuffer(layer->enqueuedSamples()[0]);
    const size_t full = layer->enqueuedSamples().size();
    Feed(decoder, units[3]);
    EXPECT_EQ(layer->enqueuedSamples().size(), full);
    EXPECT_EQ(collector->frames.size(), 4u);
    EXPECT_TRUE(offMain.empty());
    // The handler refers to the local vector, so it is taken off before that vector goes away.
    mk::MainThreadChecker::setHandler(nullptr);
}
