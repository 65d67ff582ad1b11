/*
 * Checks the helpers of KMBSpare.h on ordinary and failing input: the keyed record list, byte and
 * version conversions, and the text log. These run without a device. The last test sends a key
 * code through the running library to a simulated receiver, with the fake clock holding the
 * library's time still.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "macos/device/KMBSpare.h"
#include "macos/device/tests/DeviceTestSupport.h"
#include "testing/TempFolder.h"

namespace {

// Cuts key and text to their fields, terminator included. The last three values are the same in
// every record, so records differ by key, text and value16. With an empty text it serves as a
// query, which MemListGet fills in by key.
KMBMemRecord Record(const char* key, const char* text, uint16_t v16 = 0)
{
    KMBMemRecord r{};
    std::snprintf(r.key, sizeof r.key, "%s", key);
    std::snprintf(r.text, sizeof r.text, "%s", text);
    r.value16 = v16;
    r.value8 = 8;
    r.valueDouble = 2.5;
    r.value32 = 32;
    return r;
}

// The record as an argument.
struct Arg {
    KMBMemRecord record;
    // Lets a temporary stand where a pointer is wanted. The record lives until the end of the full
    // expression, so the pointer holds for the call but must not be kept.
    operator const KMBMemRecord*() const { return &record; }
};

Arg In(const char* key, const char* text, uint16_t v16 = 0) { return {Record(key, text, v16)}; }

}  // namespace

TEST(KMBSpareTest, KeyedRecordList)
{
    EXPECT_EQ(MemListInsert(nullptr, nullptr), -1);
    EXPECT_EQ(MemListCount(nullptr), -1);
    EXPECT_EQ(MemListRemove(nullptr, "a"), -1);

    KMBMemListNode* list = MemListCreate();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(MemListCount(list), 0);
    EXPECT_EQ(MemListInsert(list, In("alpha", "first", 1)), 0);
    EXPECT_EQ(MemListInsert(list, In("beta", "second", 2)), 0);
    // An existing key is refused and the entry stays as it was.
    EXPECT_EQ(MemListInsert(list, In("alpha", "other", 9)), -2);
    EXPECT_EQ(MemListCount(list), 2);

    KMBMemRecord got = Record("alpha", "");
    EXPECT_EQ(MemListGet(list, &got), 0);
    EXPECT_STREQ(got.text, "first");
    // The braces make a copy, so that the macro's reference parameters do not refer to the packed
    // field itself.
    EXPECT_EQ(uint16_t{got.value16}, 1);
    KMBMemRecord missing = Record("gamma", "");
    EXPECT_EQ(MemListGet(list, &missing), -2);

    // Keys longer than 15 characters and texts longer than 63 are cut.
    KMBMemRecord longOne{};
    // Both fields are filled to the last byte with no terminating zero, so the list must do the
    // cutting itself.
    std::memset(longOne.key, 'k', sizeof longOne.key);
    std::memset(longOne.text, 't', sizeof longOne.text);
    EXPECT_EQ(MemListInsert(list, &longOne), 0);
    KMBMemRecord probe = Record("kkkkkkkkkkkkkkk", "");
    EXPECT_EQ(MemListGet(list, &probe), 0);
    EXPECT_EQ(std::strlen(probe.text), 63u);

    EXPECT_EQ(MemListSet(list, In("beta", "changed", 7)), 0);
    // Setting an unknown key also returns 0, so the result does not tell a hit from a miss; the
    // count below shows that nothing was added.
    EXPECT_EQ(MemListSet(list, In("nobody", "x")), 0);
    got = Record("beta", "");
    MemListGet(list, &got);
    EXPECT_STREQ(got.text, "changed");
    EXPECT_EQ(uint16_t{got.value16}, 7);
    const double valueDouble = got.valueDouble;  // a packed field, read unaligned
    EXPECT_EQ(valueDouble, 2.5);

    EXPECT_EQ(MemListRemove(list, "alpha"), 0);
    EXPECT_EQ(MemListRemove(list, "alpha"), 0);
    // Three entries went in (alpha, beta and the long one) and one came out: neither the set of an
    // unknown key nor the second removal changed the count.
    EXPECT_EQ(MemListCount(list), 2);
    MemListFree(list);
}

TEST(KMBSpareTest, SmallConversions)
{
    uint8_t buffer[4] = {};
    PutU16BE(buffer, 0x1234);
    EXPECT_EQ(buffer[0], 0x12);
    EXPECT_EQ(buffer[1], 0x34);
    EXPECT_EQ(GetU16BE(buffer), 0x1234);
    // Each byte has its top bit set, so a sign extension while joining them would spoil the
    // result.
    const uint8_t word[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(GetU32BE(word), 0xDEADBEEFu);

    struct Case {
        const char* text;
        int fields;
        uint8_t first;
    };
    for (const Case& c :
         {Case{"2.4.4.17", 4, 2}, Case{"3.1", 2, 3}, Case{"", 0, 0xEE}, Case{"v1", 0, 0xEE}}) {
        // The filler shows which bytes were left alone: text without a leading number yields 0
        // fields and keeps 0xEE in the first byte.
        uint8_t v[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ParseDottedVersion(c.text, v), c.fields) << c.text;
        EXPECT_EQ(v[0], c.first) << c.text;
    }
    uint8_t v[4] = {};
    ParseDottedVersion("2.4.4.17", v);
    EXPECT_EQ(v[3], 17);

    EXPECT_EQ(NextRingIndex(0, 4), 1u);
    EXPECT_EQ(NextRingIndex(3, 4), 0u);
    // A ring of length 0 gives index 0, where a plain remainder would divide by zero.
    EXPECT_EQ(NextRingIndex(5, 0), 0u);
    EXPECT_EQ(GetDefaultHidStatus(), 255);
    ASSERT_NE(GetGlobalTextBuffer(), nullptr);
    EXPECT_EQ(GetGlobalTextBuffer(), GetGlobalTextBuffer());
}

TEST(KMBSpareTest, FileSizeAndTextLog)
{
    TempFolder folder;
    const std::string path = folder.string("text.log");
    EXPECT_EQ(GetFileSize(path.c_str()), -1);
    EXPECT_EQ(WriteTextLog(path.c_str(), "one"), 0);
    EXPECT_EQ(WriteTextLog(nullptr, "two"), 0);  // the file opened first
    // Closed before the file is read, so the check does not depend on lines still being buffered.
    CloseTextLog();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The whole text must match, so an extra line or a missing line end fails.
    EXPECT_TRUE(std::regex_match(text.str(), std::regex(R"(\[[0-9 :.-]+\]one\n\[[0-9 :.-]+\]two\n)")))
        << text.str();
    EXPECT_EQ(GetFileSize(path.c_str()), static_cast<int64_t>(text.str().size()));
    EXPECT_EQ(WriteTextLog((folder.string() + "/no/such/folder.log").c_str(), "x"), -1);
}

TEST_F(DeviceLinkTest, SendKeyCodeQueuesTheKeyPacket)
{
    EXPECT_EQ(SendKeyCode(0x28), 0);  // no receiver
    UseFakeClock();
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER, KMB_KEY_REPORT_LENGTH);
    receiver.SetVersionAnswer(std::nullopt);
    Start();
    ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
    // The library's own first write has to arrive and be cleared; otherwise it, and not the key
    // packet, could be the first entry checked below.
    ASSERT_TRUE(receiver.WaitForWrites(1));
    receiver.ClearWrites();
    EXPECT_EQ(SendKeyCode(0x28), 1);
    ASSERT_TRUE(receiver.WaitForWrites(1));
    // The key code 0x28 stands at index 5 of the nine bytes.
    EXPECT_EQ(receiver.Writes()[0].report,
              (std::vector<uint8_t>{0x0A, 0xB2, 0x04, 0x51, 0x03, 0x28, 0x00, 0x00, 0x00}));
}
