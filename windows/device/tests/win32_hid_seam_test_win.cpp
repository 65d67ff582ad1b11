#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/KMBProtocol.h"
#include "testing/TestWait.h"
#include "windows/device/KMBDeviceHooks.h"
#include "windows/device/KMBHidThreadManager.h"
#include "windows/device/Win32HidSeam.h"

// For telling Wine apart.
#include <windows.h>

namespace {

bool RunningUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(Win32HidSeamTest, TheSystemPathFindsNoReceiver)
{
    KMBResetHooks();
    std::vector<KMBHidCollection> collections = KMBSystemHidSeam()->Enumerate();
    if (RunningUnderWine()) {
        // Wine's bus service publishes its own interfaces a while after the session starts; on a busy
        // machine the first test may come before them.
        WaitUntil(
            [&] {
                collections = KMBSystemHidSeam()->Enumerate();
                return !collections.empty();
            },
            std::chrono::seconds(30), std::chrono::milliseconds(100));
    }
    for (const KMBHidCollection& collection : collections) {
        EXPECT_NE(collection.vendorId, KMB_VENDOR_ID);
        EXPECT_FALSE(collection.path.empty());
    }
    if (RunningUnderWine()) {
        // Wine shows interfaces of its own: the enumeration really ran.
        bool wineOwn = false;
        for (const KMBHidCollection& collection : collections) {
            wineOwn = wineOwn || (collection.vendorId == 0x845E && collection.inputReportLength > 0);
        }
        EXPECT_TRUE(wineOwn);
    }

    EXPECT_EQ(FindNEWRuloDevice(), 0);
    EXPECT_EQ(InitHidManager(), -1);
    EXPECT_FALSE(GetCommandHid());
    EXPECT_EQ(GetCurrentPid(), KMB_PID_WIRED_MOUSE);
    const uint8_t packet[16] = {0x0A, 0xB2, 0x02, 0x50};
    EXPECT_EQ(hid_SendCommod(packet, sizeof(packet)), -1);
}

// The finder enumerates every second: an interface still present is not opened again, and what it
// reports stays the same.
TEST(Win32HidSeamTest, APresentInterfaceIsReadOnce)
{
    Win32HidSeam seam;
    std::vector<KMBHidCollection> first;
    WaitUntil(
        [&] {
            first = seam.Enumerate();
            return !first.empty();
        },
        std::chrono::seconds(30), std::chrono::milliseconds(100));
    if (first.empty()) {
        GTEST_SKIP() << "no HID interface present";
    }
    const uint64_t reads = seam.CollectionReads();
    EXPECT_GE(reads, first.size());

    for (int pass = 0; pass < 3; ++pass) {
        const std::vector<KMBHidCollection> again = seam.Enumerate();
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].path, first[i].path);
            EXPECT_EQ(again[i].vendorId, first[i].vendorId);
            EXPECT_EQ(again[i].productId, first[i].productId);
            EXPECT_EQ(again[i].usagePage, first[i].usagePage);
            EXPECT_EQ(again[i].usage, first[i].usage);
            EXPECT_EQ(again[i].inputReportLength, first[i].inputReportLength);
            EXPECT_EQ(again[i].outputReportLength, first[i].outputReportLength);
        }
    }
    EXPECT_EQ(seam.CollectionReads(), reads);
}

TEST(Win32HidSeamTest, ACancelledHandleReturnsAtOnce)
{
    // A cancel lands before the wait as well as during it: a read after it does not block.
    Win32HidSeam seam;
    std::vector<KMBHidCollection> collections = seam.Enumerate();
    if (collections.empty()) {
        GTEST_SKIP() << "no HID interface to open";
    }
    KMBHidHandle handle = seam.OpenForRead(collections.front().path);
    if (handle == KMB_INVALID_HID_HANDLE) {
        GTEST_SKIP() << "HID interface cannot be opened for reading";
    }
    std::vector<uint8_t> buffer(std::max<uint32_t>(collections.front().inputReportLength, 64));
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seam.Cancel(handle);
    });
    EXPECT_EQ(seam.Read(handle, buffer.data(), static_cast<uint32_t>(buffer.size())), 0u);
    canceller.join();
    EXPECT_EQ(seam.Read(handle, buffer.data(), static_cast<uint32_t>(buffer.size())), 0u);
    seam.Close(handle);
}

}  // namespace
