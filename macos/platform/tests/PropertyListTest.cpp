#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "macos/platform/PropertyList.h"

using namespace mk;

namespace {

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
        offsets.push_back(out.size());
        out += object;
    }
    const uint64_t table = out.size();
    for (uint64_t offset : offsets) PutBigEndian(out, offset, 4);
    out += std::string(6, '\0');
    out.push_back(4);  // offset width
    out.push_back(4);  // reference width
    PutBigEndian(out, objects.size(), 8);
    PutBigEndian(out, 0, 8);
    PutBigEndian(out, table, 8);
    return out;
}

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

TEST(PropertyListTest, SharedObjectsThatUnfoldBeyondAnySettingsFileAreRefused)
{
    // Each array holds the next one twice: n levels unfold into 2^n values.
    auto doubling = [](int levels) {
        std::vector<std::string> objects;
        for (int i = 0; i < levels; ++i) {
            objects.push_back("\xA2" + Ref(static_cast<uint64_t>(i + 1)) + Ref(static_cast<uint64_t>(i + 1)));
        }
        objects.push_back("\x10\x01");
        return Binary(objects);
    };
    EXPECT_TRUE(PropertyList::parse(doubling(8)).has_value());
    EXPECT_FALSE(PropertyList::parse(doubling(40)).has_value());
    // An array that holds itself.
    EXPECT_FALSE(PropertyList::parse(Binary({"\xA1" + Ref(0)})).has_value());
}
