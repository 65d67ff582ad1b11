/*
 * Checks which HID collections make FindHIDDevice report the receiver: vendor 0x25A7 with product
 * 0x0178, 0x0180 or 0x0181, whatever the usage page. The first test feeds it fixed lists through a
 * replacement seam, and the second asks the system with no replacement set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "testing/TestWait.h"
#include "windows/device/KMBHidSeam.h"
#include "windows/launcher/LauncherCore.h"

namespace {

// Presents a fixed list of collections; the launcher only enumerates.
class ListedCollections final : public KMBHidSeam {
public:
    explicit ListedCollections(std::vector<KMBHidCollection> list) : list_(std::move(list)) {}
    std::vector<KMBHidCollection> Enumerate() override { return list_; }
    // From here on the methods only complete the interface; a lookup that had to open a collection
    // would find nothing.
    KMBHidHandle OpenForRead(const std::wstring&) override { return KMB_INVALID_HID_HANDLE; }
    KMBHidHandle OpenForWrite(const std::wstring&) override { return KMB_INVALID_HID_HANDLE; }
    uint32_t Read(KMBHidHandle, uint8_t*, uint32_t) override { return 0; }
    KMBHidWriteResult Write(KMBHidHandle, const uint8_t*, uint32_t) override { return {}; }
    void Cancel(KMBHidHandle) override {}
    void Close(KMBHidHandle) override {}

private:
    std::vector<KMBHidCollection> list_;
};

KMBHidCollection Collection(uint16_t vendor, uint16_t product, uint16_t usagePage = 0xFF01,
                            uint16_t usage = 0)
{
    KMBHidCollection c;
    c.path = L"\\\\?\\hid#test";
    c.vendorId = vendor;
    c.productId = product;
    c.usagePage = usagePage;
    c.usage = usage;
    return c;
}

TEST(FindHIDDevice, AnyCollectionOfTheReceiverCounts)
{
    struct Case {
        const char* name;
        std::vector<KMBHidCollection> list;
        bool present;
    };
    // The near misses change one id at a time: 0x0179 sits beside an accepted product, and 0x845E
    // comes with an accepted one. The last case fails a search that looks at the first entry only.
    const Case cases[] = {
        {"nothing", {}, false},
        {"presenter", {Collection(0x25A7, 0x0178)}, true},
        {"wireless mouse", {Collection(0x25A7, 0x0180)}, true},
        {"wired mouse", {Collection(0x25A7, 0x0181)}, true},
        {"keyboard collection of the receiver", {Collection(0x25A7, 0x0178, 0x0001, 0x0006)}, true},
        {"other product", {Collection(0x25A7, 0x0179)}, false},
        {"other vendor", {Collection(0x845E, 0x0178)}, false},
        {"receiver after others", {Collection(0x845E, 0x0001), Collection(0x25A7, 0x0180)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListedCollections seam(c.list);
        KMBSetHidSeam(&seam);
        EXPECT_EQ(FindHIDDevice(), c.present);
        // The seam is local to this pass, so its pointer must be withdrawn before it is destroyed.
        KMBSetHidSeam(nullptr);
    }
}

TEST(FindHIDDevice, WineShowsNoReceiver)
{
    // Wine's own HID interfaces are there, with another vendor id (its bus service may publish them a
    // while after the session starts).
    EXPECT_TRUE(WaitUntil([] { return !KMBSystemHidSeam()->Enumerate().empty(); }, std::chrono::seconds(30),
                          std::chrono::milliseconds(100)));
    // Asked only after the list has filled, so that false does not merely reflect an empty one.
    EXPECT_FALSE(FindHIDDevice());
}

}  // namespace
