/*
 * Exercises the property list reader and writer with files built by hand in the binary and the XML
 * form. The helpers put together raw bytes, so the tests can make odd files: keys with U+0000, an
 * array that holds itself, arrays thousands deep. A test then checks whether parse returns a
 * value, whether a value survives serialize and parse, or whether the system log gained a line.
 * Log checks compare counts before and after, as earlier tests may have logged too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "macos/platform/PropertyList.h"
#include "macos/platform/SystemLog.h"
#include "testing/DeepPropertyLists.h"
#include "testing/PlantedFifo.h"
#include "testing/TempFolder.h"

using namespace mk;

namespace {

// Writes the lowest `width` bytes of the value, highest first: 0x0102 in width 4 becomes 00 00 01
// 02. The width may be at most 8, since the shift must stay below 64 bits.
void PutBigEndian(std::string& out, uint64_t value, size_t width)
{
    for (size_t i = width; i-- > 0;) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A binary property list of the given objects, object 0 at the top, references and offsets 4 bytes wide.
std::string Binary(const std::vector<std::string>& objects)
{
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const std::string& object : objects) {
        // Offsets count from the start of the file, so the first object is at 8, right behind the
        // 8 bytes of "bplist00".
        offsets.push_back(out.size());
        out += object;
    }
    const uint64_t table = out.size();
    for (uint64_t offset : offsets) PutBigEndian(out, offset, 4);
    // The trailer is 32 bytes and is located from the end of the file: these 6 zeros, two widths,
    // then the object count, the top object and the table position in 8 bytes each. Nothing may be
    // appended after it.
    out += std::string(6, '\0');
    out.push_back(4);  // offset width
    out.push_back(4);  // reference width
    PutBigEndian(out, objects.size(), 8);
    PutBigEndian(out, 0, 8);
    PutBigEndian(out, table, 8);
    return out;
}

// A reference is an object's index in the list given to Binary, not its position in the file. Its
// 4 bytes must match the reference width written in the trailer.
std::string Ref(uint64_t object)
{
    std::string out;
    PutBigEndian(out, object, 4);
    return out;
}

// Arrays nested `levels` deep, each holding the next; the innermost is empty.
std::string NestedBinary(int levels)
{
    std::vector<std::string> objects;
    // 0xA1 begins an array of one element and 0xA0 an empty one. For levels = 3 the objects are an
    // array holding object 1, an array holding object 2 and the empty array, so the innermost
    // counts as a level.
    for (int i = 0; i < levels - 1; ++i) objects.push_back("\xA1" + Ref(static_cast<uint64_t>(i + 1)));
    objects.push_back("\xA0");
    return Binary(objects);
}

std::string NestedXml(int levels)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i) out += "<array>";
    for (int i = 0; i < levels; ++i) out += "</array>";
    return out + "</plist>\n";
}

}  // namespace

TEST(PropertyListTest, DictionaryKeyHoldingUPlus0000IsADamagedFile)
{
    // { "a\u0000": 1 } with the key in UTF-16, as a binary file may hold it.
    const std::string nulKey = Binary({"\xD1" + Ref(1) + Ref(2), std::string("\x62\0a\0\0", 5), "\x10\x01"});
    // 0xD1 is a dictionary with one pair: first the key's reference, then the value's. 0x62 is a
    // string of two UTF-16 units. Its std::string is given the length 5, as it would otherwise
    // stop at the first zero byte.
    EXPECT_FALSE(PropertyList::parse(nulKey).has_value());
    // The same file with a plain key reads.
    const std::string plain = Binary({"\xD1" + Ref(1) + Ref(2), std::string("\x62\0a\0b", 5), "\x10\x01"});
    EXPECT_EQ(PropertyList::parse(plain), Value(Value::Dictionary{{"ab", 1}}));
}

TEST(PropertyListTest, NestingIsReadUpToTheLimitAndRefusedBeyond)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool reads;
    };
    const std::vector<Case> cases = {
        {"binary at the limit", NestedBinary(512), true},  {"binary one deeper", NestedBinary(513), false},
        {"binary 40000 deep", NestedBinary(40000), false}, {"xml at the limit", NestedXml(512), true},
        {"xml one deeper", NestedXml(513), false},         {"xml 40000 deep", NestedXml(40000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Value> value = PropertyList::parse(c.bytes);
        EXPECT_EQ(value.has_value(), c.reads);
    }
    // What was read writes and reads back whole.
    const std::optional<Value> deepest = PropertyList::parse(NestedBinary(512));
    ASSERT_TRUE(deepest.has_value());
    EXPECT_EQ(PropertyList::parse(PropertyList::serialize(*deepest, PropertyList::Format::Binary)), deepest);
    EXPECT_EQ(PropertyList::parse(PropertyList::serialize(*deepest)), deepest);
}

TEST(PropertyListTest, XmlNestingIsCountedAsLibplistBuildsIt)
{
    // Each makes arrays `levels` deep as libplist's XML reader builds them: a file at the limit reads,
    // one level more is refused, whatever the reader skips between the tags.
    const struct {
        const char* name;
        // Takes the number of levels and returns what goes between the plist tags. Cases that add
        // a level of their own pass n - 1 on: at the limit, an empty array at the top and 511
        // others make 512.
        std::function<std::string(int)> make;
    } cases[] = {
        {"processing instructions", [](int n) { return HiddenArrays("<array><?x ></array>?>", n); }},
        {"quoted text in processing instructions",
         [](int n) { return HiddenArrays("<array><?x \"?></array>\"?>", n); }},
        {"CDATA sections",
         [](int n) { return HiddenArrays("<array><string><![CDATA[></array>]]></string>", n); }},
        {"comments", [](int n) { return HiddenArrays("<array><!-- > </array> -- -->", n); }},
        {"a comment begun in a processing instruction",
         [](int n) { return HiddenArrays("<?c ><!--?><array><?c --></array>?>", n); }},
        {"quoted text in DOCTYPE internal subsets",
         [](int n) { return HiddenArrays("<array><!DOCTYPE x [ \"]>\" > </array> ]>", n); }},
        // The subset ends in what would be a comment, and an instruction holds the rest.
        {"comment marks in DOCTYPE internal subsets",
         [](int n) { return HiddenArrays("<array><!DOCTYPE x [ <!-- ]><?x -->?>", n); }},
        {"quoted text in DOCTYPEs",
         [](int n) { return HiddenArrays("<array><!DOCTYPE x \"></array>\">", n); }},
        {"quoted attribute values", [](int n) { return HiddenArrays("<array a=\"></array>\" b='>", n); }},
        {"a quoted \"/>\" in a tag", [](int n) { return HiddenArrays("<array \"/>\">", n); }},
        {"tag names ended by U+0000", [](int n) { return HiddenArrays(std::string("<array\0>", 8), n); }},
        {"blanks in closing tags",
         [](int n) { return Repeated("<array\n>", n) + Repeated("</array\t>", n); }},
        // Not self-closing for libplist: '/' is not right before '>'.
        {"a slash apart from the end of a tag",
         [](int n) { return Repeated("<array / >", n) + Repeated("</array>", n); }},
        // libplist hangs what follows an empty array at the top inside it.
        {"an empty array at the top", [](int n) { return "<array/>" + HiddenArrays("<array>", n - 1); }},
        // Where the reader's reading is not followed, a container tag counts as opened.
        {"a container tag in a comment",
         [](int n) { return "<!-- <array> -->" + HiddenArrays("<array>", n - 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = [&](int levels) { return "<plist version=\"1.0\">" + c.make(levels) + "</plist>"; };
        EXPECT_TRUE(PropertyList::parse(file(512)).has_value());
        // Both files come from the same make and differ in one level. Counting too much would fail
        // the first check, counting too little this one.
        EXPECT_FALSE(PropertyList::parse(file(513)).has_value());
    }
}

TEST(PropertyListTest, CountedNestingIsNeverShallowerThanWhatLibplistBuilds)
{
    // Random mixes of tags and of the constructs libplist's reader skips, nested in one another; the
    // reading logs each file that libplist built deeper than it counted.
    const std::vector<std::string> atoms = {"<array>",
                                            "</array>",
                                            "<dict>",
                                            "</dict>",
                                            "<array/>",
                                            "<dict/>",
                                            "<key>k</key>",
                                            "<string>",
                                            "</string>",
                                            "<true/>",
                                            "<plist>",
                                            "</plist>",
                                            "<?",
                                            "?>",
                                            "<!--",
                                            "-->",
                                            "<![CDATA[",
                                            "]]>",
                                            "<!DOCTYPE",
                                            "[",
                                            "]>",
                                            ">",
                                            "/>",
                                            "\"",
                                            "'",
                                            "<",
                                            " ",
                                            "\n",
                                            std::string(1, '\0'),
                                            "x",
                                            "<array ",
                                            "</array ",
                                            "a=\"",
                                            "<!",
                                            "-",
                                            "?"};
    // What is put inside a wrapper may close it early or open another construct, for instance a
    // lone quote or a comment end, so the results need not be well formed.
    const std::vector<std::pair<std::string, std::string>> wrappers = {{"<?x ", "?>"},
                                                                       {"<!--", "-->"},
                                                                       {"<string><![CDATA[", "]]></string>"},
                                                                       {"<!DOCTYPE x [", "]>"},
                                                                       {"<!DOCTYPE x ", ">"},
                                                                       {"<array a=\"", "\">"},
                                                                       {"</array a=\"", "\">"},
                                                                       {"<?x \"", "\"?>"},
                                                                       {"<!DOCTYPE x \"", "\">"},
                                                                       {"<array a='", "'>"},
                                                                       {"<string>", "</string>"},
                                                                       {"<plist>", "</plist>"},
                                                                       {"<dict><key>a</key>", "</dict>"}};
    // The seed is fixed, so a failing file comes up again on the next run. pick gives 0 to n - 1
    // and needs n above 0, as it takes a remainder.
    std::mt19937 random(7);
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    // Levels 0 to 2 have a one in three chance to become a wrapper round 0 to 3 further pieces;
    // level 3 is always an atom, which ends the recursion. It is a std::function because the
    // lambda has to call itself by name.
    std::function<std::string(int)> piece = [&](int level) {
        if (level < 3 && pick(3) == 0) {
            const auto& [open, close] = wrappers[pick(wrappers.size())];
            std::string inside;
            for (size_t i = pick(4); i > 0; --i) inside += piece(level + 1);
            return open + inside + close;
        }
        return atoms[pick(atoms.size())];
    };
    const size_t before = SystemLog::count("PropertyList: nesting of");
    for (int file = 0; file < 4000; ++file) {
        std::string unit;
        // A unit of 1 to 6 pieces is repeated 1 to 8 times. One that leaves a single array open
        // thus nests up to 8 deep, and the same number of closing tags follows, of a kind that may
        // not fit.
        for (size_t i = 1 + pick(6); i > 0; --i) unit += piece(0);
        const int times = 1 + static_cast<int>(pick(8));
        const std::string bytes = "<plist version=\"1.0\">" + std::string(pick(2) ? "<array>" : "") +
                                  Repeated(unit, times) + Repeated(pick(2) ? "</array>" : "</dict>", times) +
                                  "</plist>";
        // The result is ignored, as a mixture may be read or refused; what counts is that no line
        // about nesting is added.
        PropertyList::parse(bytes);
        ASSERT_EQ(SystemLog::count("PropertyList: nesting of"), before) << bytes;
    }
}

TEST(PropertyListTest, DeepFilesAreRefusedWhateverHidesTheirNesting)
{
    for (const DeepPropertyList& c : DeepPropertyLists("<key>kTimerType</key><integer>3</integer>")) {
        SCOPED_TRACE(c.name);
        // The file must be within the size bound, or readFile would turn it away for its size and
        // the case would say nothing about nesting.
        ASSERT_LE(c.bytes.size(), PropertyList::kMaxFileBytes);
        EXPECT_FALSE(PropertyList::parse(c.bytes).has_value());
    }
}

TEST(PropertyListTest, SharedObjectsThatUnfoldBeyondAnySettingsFileAreRefused)
{
    // Each array holds the next one twice: n levels unfold into 2^n values.
    auto doubling = [](int levels) {
        std::vector<std::string> objects;
        for (int i = 0; i < levels; ++i) {
            // 0xA2 is an array of two references, here both to the next object. With levels = 3,
            // objects 0 to 2 are arrays and object 3 is the integer 1, reached 8 times.
            objects.push_back("\xA2" + Ref(static_cast<uint64_t>(i + 1)) + Ref(static_cast<uint64_t>(i + 1)));
        }
        objects.push_back("\x10\x01");
        return Binary(objects);
    };
    EXPECT_TRUE(PropertyList::parse(doubling(8)).has_value());
    // Eight levels unfold into 256 integers. Forty take 41 objects and 566 bytes yet stand for
    // 2^40 integers, about 1.1e12. 40 levels are far below the nesting limit, so it is the number
    // of values that has to be bounded.
    EXPECT_FALSE(PropertyList::parse(doubling(40)).has_value());
    // An array that holds itself.
    EXPECT_FALSE(PropertyList::parse(Binary({"\xA1" + Ref(0)})).has_value());
}

TEST(PropertyListTest, EveryKindOfValueWritesBackAsItWasRead)
{
    const std::string file = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>SULastCheckTime</key><date>2024-03-05T07:08:09Z</date>
<key>far</key><date>4001-01-01T00:00:00Z</date>
<key>early</key><date>1900-06-01T10:00:00Z</date>
<key>big</key><integer>9223372036854775813</integer>
<key>largest</key><integer>18446744073709551615</integer>
<key>smallest</key><integer>-9223372036854775808</integer>
<key>real</key><real>0.1</real>
<key>tiny</key><real>-2.5e-300</real>
<key>data</key><data>AAH/</data>
<key>text</key><string>Grüße</string>
<key>yes</key><true/>
<key>nested</key><array><dict><key>inner</key><array><integer>1</integer><date>2001-01-01T00:00:00Z</date></array></dict><array/><dict/></array>
</dict></plist>)";
    const std::optional<Value> read = PropertyList::parse(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->get("SULastCheckTime").type(), Value::Type::Date);
    const Value& big = read->get("big");
    EXPECT_TRUE(big.isUnsignedAboveSigned());
    EXPECT_EQ(big.unsignedValue(), (uint64_t{1} << 63) + 5);
    // Doubles just above 2^63 are 2048 apart, so both sides round to 2^63.
    EXPECT_EQ(big.doubleValue(), 9223372036854775813.0);
    EXPECT_EQ(read->get("largest").stringValue(), "18446744073709551615");
    // -2^63 has the same 64 bits as the unsigned 2^63, so the bits alone cannot tell the two
    // apart.
    EXPECT_FALSE(read->get("smallest").isUnsignedAboveSigned());
    EXPECT_EQ(read->get("smallest").integerValue(), INT64_MIN);
    // Dates compare by the moment they hold.
    EXPECT_FALSE(read->get("far") == read->get("early"));

    const std::string xml = PropertyList::serialize(*read);
    // Looking for the literal text catches a mistake that reading and writing make alike, which
    // the round trips below would not show.
    for (const char* kept :
         {"<date>2024-03-05T07:08:09Z</date>", "<date>4001-01-01T00:00:00Z</date>",
          "<date>1900-06-01T10:00:00Z</date>", "<integer>9223372036854775813</integer>",
          "<integer>18446744073709551615</integer>", "<integer>-9223372036854775808</integer>",
          "<date>2001-01-01T00:00:00Z</date>"}) {
        EXPECT_NE(xml.find(kept), std::string::npos) << kept << " in\n" << xml;
    }
    for (PropertyList::Format format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        const std::optional<Value> again = PropertyList::parse(PropertyList::serialize(*read, format));
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(*again == *read) << static_cast<int>(format);
    }
}

TEST(PropertyListTest, BinaryDatesKeepTheirFractionAndIdsReadAsTheirXmlForm)
{
    // An array of a date a quarter second past 1e10 s after 2001 (beyond 32 bits of seconds), a keyed
    // archive's id 7 and an unsigned integer in 16 bytes.
    std::string date = "\x33";
    uint64_t bits = 0;
    // 0.25 is exact in binary, so no rounding blurs the comparison later, and 1e10 is above 2^32,
    // about 4.29e9. The file holds the eight bytes of the double, which is why its bits are copied
    // into an integer first.
    const double seconds = 1e10 + 0.25;
    std::memcpy(&bits, &seconds, sizeof bits);
    PutBigEndian(date, bits, 8);
    // The low four bits of 0x14 give the size as a power of two: 2^4 = 16 bytes. The upper 8 are
    // zero, the lower 8 hold UINT64_MAX.
    std::string largest = "\x14";
    PutBigEndian(largest, 0, 8);
    PutBigEndian(largest, UINT64_MAX, 8);
    const std::string file =
        Binary({"\xA3" + Ref(1) + Ref(2) + Ref(3), date, std::string("\x80\x07", 2), largest});
    const std::optional<Value> read = PropertyList::parse(file);
    ASSERT_TRUE(read.has_value() && read->isArray());
    ASSERT_EQ(read->asArray()->size(), 3u);
    EXPECT_EQ(read->asArray()->at(0).type(), Value::Type::Date);
    EXPECT_TRUE(read->asArray()->at(1) == Value(Value::Dictionary{{"CF$UID", 7}}));
    EXPECT_EQ(read->asArray()->at(2).unsignedValue(), UINT64_MAX);

    const std::optional<Value> binary =
        PropertyList::parse(PropertyList::serialize(*read, PropertyList::Format::Binary));
    ASSERT_TRUE(binary.has_value());
    EXPECT_TRUE(*binary == *read);
    // XML has whole seconds only.
    const std::string xml = PropertyList::serialize(*read);
    // 1e10 s are 115740 days and 64000 s, and 64000 s is 17:46:40; the quarter second is dropped.
    EXPECT_NE(xml.find("<date>2317-11-21T17:46:40Z</date>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<integer>18446744073709551615</integer>"), std::string::npos) << xml;
}

TEST(PropertyListTest, OnlyARegularFileWithinTheBoundIsRead)
{
    TempFolder folder;
    const std::string good = folder.string("good.plist");
    ASSERT_TRUE(
        PropertyList::writeFile(good, Value(Value::Dictionary{{"CFBundleIdentifier", "com.example"}})));
    // A link to a regular file is an ordinary way to place one.
    std::filesystem::create_symlink(good, folder.child("link.plist"));
    // What counts is the file a link points to: this link reads, while the one to /dev/zero below
    // is refused.
    const std::optional<Value> linked = PropertyList::readFile(folder.string("link.plist"));
    ASSERT_TRUE(linked.has_value());
    EXPECT_EQ(linked->get("CFBundleIdentifier").stringValue(), "com.example");

    // A device would be read without end, a FIFO would wait for a writer: each is refused at once.
    std::filesystem::create_symlink("/dev/zero", folder.child("zero.plist"));
    PlantedFifo fifo(folder.string("fifo.plist"));
    // Without the FIFO the path would be missing, and the read would fail for another reason than
    // the one tested.
    ASSERT_TRUE(fifo.made());
    std::filesystem::create_directory(folder.child("folder.plist"));
    // A property list larger than any the program reads, well formed all the same.
    const std::string huge = folder.string("huge.plist");
    {
        // The inner scope closes the stream, so all bytes are written out before the size is taken
        // and the file is read. The text alone has kMaxFileBytes characters, and the tags push it
        // over the bound.
        std::ofstream out(huge, std::ios::binary);
        out << "<plist version=\"1.0\"><string>" << std::string(PropertyList::kMaxFileBytes, 'a')
            << "</string></plist>";
    }
    const std::string tooLarge = std::to_string(std::filesystem::file_size(huge)) + " bytes, above the " +
                                 std::to_string(PropertyList::kMaxFileBytes) + " read";
    const struct {
        std::string name;
        std::string logged;
    } cases[] = {
        {"zero.plist", "not a regular file, not read"},
        {"fifo.plist", "not a regular file, not read"},
        {"folder.plist", "not a regular file, not read"},
        {"huge.plist", tooLarge},
    };
    for (const auto& c : cases) {
        const std::string line = "File " + folder.string(c.name) + ": " + c.logged;
        const size_t before = SystemLog::count(line);
        EXPECT_FALSE(PropertyList::readFile(folder.string(c.name)).has_value()) << c.name;
        // One line per refusal, naming the path and the reason; the missing value alone would not
        // tell why the file was turned away.
        EXPECT_EQ(SystemLog::count(line), before + 1) << line;
    }
}
