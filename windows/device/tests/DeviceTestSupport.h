// What the device link tests share: the program-side hooks as recorders, a settings stand-in,
// a display layout the test sets, and real-time waiting for the link's threads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "testing/FakeClock.h"
#include "testing/TestWait.h"
#include "windows/device/IFunctionMgr.h"
#include "windows/device/IPresenterService.h"
#include "windows/device/KMBDeviceNotifier.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBDisplayLayout.h"
#include "windows/device/ServiceManager.h"

// The device manager of the running link.
inline DeviceMgr* Devices() { return ServiceManager::GetInstance()->GetDeviceMgr(); }

// Runs fn on its own thread while time moves on in steps, for calls that sleep on the clock seam.
inline void RunWithClock(FakeClock& clock, const std::function<void()>& fn, uint64_t stepMs = 100)
{
    // Set by the runner once fn has returned; it ends the loop below. How far the clock has moved
    // by then depends on thread scheduling, so a caller can't count on an exact time afterwards.
    std::atomic<bool> done{false};
    std::thread runner([&] {
        fn();
        done.store(true);
    });
    while (!done.load()) {
        // A sleep of 500 ms on the clock with steps of 100 needs five advances, about 5 ms of real
        // time. The short real pause lets the runner wake and reach its next sleep before time
        // moves again.
        clock.Advance(stepMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    runner.join();
}

// One 16-byte input report.
inline std::vector<uint8_t> InputReport(uint8_t isConnect, uint8_t key = 0, int8_t dx = 0, int8_t dy = 0,
                                        uint8_t otherKeys = 0)
{
    // Bytes not set below stay zero.
    std::vector<uint8_t> report(KMB_INPUT_REPORT_LENGTH, 0);
    report[KMB_INPUT_REPORT_ID] = KMB_REPORT_ID;
    report[KMB_INPUT_IS_CONNECT] = isConnect;
    report[KMB_INPUT_ADC_LOW] = 0x00;
    report[KMB_INPUT_ADC_HIGH] = 0x04;
    report[KMB_INPUT_KEY_EVENT] = key;
    // The cast keeps the bit pattern of a negative motion: -3 travels as 0xFD and -128 as 0x80.
    report[KMB_INPUT_POINT_X] = static_cast<uint8_t>(dx);
    report[KMB_INPUT_POINT_Y] = static_cast<uint8_t>(dy);
    report[KMB_INPUT_OTHER_KEY_EVENT] = otherKeys;
    return report;
}

// An output report as the receiver must see it: the packet, zero-padded to the report length.
inline std::vector<uint8_t> OutputReport(std::initializer_list<uint8_t> packetHead, size_t reportLength)
{
    // The head must not be longer than reportLength, for the copy doesn't check. Eight head bytes
    // in a 33-byte report leave 25 zeros.
    std::vector<uint8_t> report(reportLength, 0);
    std::copy(packetHead.begin(), packetHead.end(), report.begin());
    return report;
}

// Log lines WriteLog put on data queue 17 while no log thread takes them (text after the time).
inline std::vector<std::string> TakeLogLines()
{
    std::vector<std::string> lines;
    // The queue is gone once the library has shut down; that gives an empty list, not a failure.
    RingQ* queue = GetDataQueue(kQueueLog);
    if (queue == nullptr) {
        return lines;
    }
    for (;;) {
        void* item = nullptr;
        uint32_t count = 0;
        // Takes one item at a time; a non-zero return or a count of zero ends the drain.
        if (DeRingQ(queue, &item, 1, &count) != 0 || count == 0) {
            break;
        }
        auto* node = static_cast<MemNode*>(item);
        // The text is copied by its stored length before the node goes back to the pool, as the
        // data belongs to the node.
        std::string line(reinterpret_cast<const char*>(node->data), static_cast<size_t>(node->data_len));
        KMB_MEM_FREE(node);
        // "[LEVEL]YYYY-MM-DD hh:mm:ss.mmm: text\r\n"
        size_t textStart = line.find(": ");
        // The colons inside the time have no space after them, so the first ": " ends the header,
        // and a later one in the text is kept. A line without any is returned whole.
        if (textStart != std::string::npos) {
            line = line.substr(textStart + 2);
        }
        // Strips every trailing CR and LF, including those the logged text itself ended with.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Written by the link's threads while the test reads: counters are atomic, and the three parts of
// a message share a mutex so they are read together.
class RecordingNotifier final : public IKMBDeviceNotifier {
public:
    void PostDeviceConnected() override { connectedPosts.fetch_add(1); }
    bool HasMessageBox() override { return hasMessageBox.load(); }
    void HideMessageBox() override { hideCalls.fetch_add(1); }
    void ShowMessage(const char* section, const char* key, int displayMs) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lastSection_ = section;
            lastKey_ = key;
            lastDisplayMs_ = displayMs;
        }
        // Raised only after the message is stored, so a test that has seen the new count reads
        // that message or a later one.
        showCalls.fetch_add(1);
    }
    std::string LastMessage()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Joined for one comparison, such as "tooltip/multiDevice_tooltip/1000"; "//0" before the
        // first message.
        return lastSection_ + "/" + lastKey_ + "/" + std::to_string(lastDisplayMs_);
    }

    std::atomic<int> connectedPosts{0};
    std::atomic<int> hideCalls{0};
    std::atomic<int> showCalls{0};
    // True lets the link show its tips; a test stores false to play a program without a
    // message-box window.
    std::atomic<bool> hasMessageBox{true};

private:
    std::mutex mutex_;
    std::string lastSection_;
    std::string lastKey_;
    int lastDisplayMs_ = 0;
};

class RecordingFunctionMgr final : public IFunctionMgr {
public:
    void BindDeviceMgr(DeviceMgr* deviceMgr) override { bound.store(deviceMgr); }
    void CreateFunctions() override { createCalls.fetch_add(1); }
    void StopFunction(int force) override
    {
        // Stored before the count goes up, so whoever sees the call counted also sees its force.
        lastForce.store(force);
        stopCalls.fetch_add(1);
    }

    std::atomic<DeviceMgr*> bound{nullptr};
    std::atomic<int> createCalls{0};
    std::atomic<int> stopCalls{0};
    // Stays -1 until the first StopFunction.
    std::atomic<int> lastForce{-1};
};

// One call of either key callback: mouse tells which, and mouseKey stays 0 for a presenter call.
struct KeyCall {
    bool mouse = false;
    int key = 0;
    int mouseKey = 0;
    int dx = 0;
    int dy = 0;

    // Compares all five fields, so a test can check a whole sequence of calls against an expected
    // vector.
    bool operator==(const KeyCall&) const = default;
};

// Keeps the calls in order of arrival under one mutex, and lets a test wait for them in real time
// whatever the fake clock does.
class RecordingPresenterService final : public IPresenterService {
public:
    void Bind(IFunctionMgr* functionMgr, DeviceMgr* deviceMgr) override
    {
        boundFunctionMgr.store(functionMgr);
        boundDeviceMgr.store(deviceMgr);
    }
    void DealWithPresenterKeyValue(int key, int dx, int dy) override { Add(KeyCall{false, key, 0, dx, dy}); }
    void DealWithMouseKeyValue(int key, int mouseKey, int dx, int dy) override
    {
        Add(KeyCall{true, key, mouseKey, dx, dy});
    }

    std::vector<KeyCall> Calls()
    {
        // Returns a copy, so the test can go through it while new calls arrive.
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // A report still on its way is recorded after the clearing, so wait for earlier calls first.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }
    bool WaitForCalls(size_t count, int realMs = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Counts from the last Clear and is met by more calls than asked for. Calls already there
        // satisfy it at once; false means realMs ran out.
        return cv_.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return calls_.size() >= count; });
    }

    std::atomic<IFunctionMgr*> boundFunctionMgr{nullptr};
    std::atomic<DeviceMgr*> boundDeviceMgr{nullptr};

private:
    void Add(const KeyCall& call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
        cv_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<KeyCall> calls_;
};

// Plain values in atomics, since the link may read or store them on its threads while the test
// changes them.
class TestSettings final : public IKMBDeviceSettings {
public:
    int GetMouseDPI() override { return mouseDPI.load(); }
    int GetDeviceVariant() override { return deviceVariant.load(); }
    void SetDeviceVariant(int value) override { deviceVariant.store(value); }
    int GetMonitorCount() override { return monitorCount.load(); }
    void SetMonitorCount(int value) override { monitorCount.store(value); }
    void LoadIsUsed() override { loadIsUsedCalls.fetch_add(1); }

    std::atomic<int> mouseDPI{80};
    std::atomic<int> deviceVariant{0};
    std::atomic<int> monitorCount{1};
    std::atomic<int> loadIsUsedCalls{0};
};

// The display layout the finder sees while a test installs TestDisplayQuery.
struct TestDisplay {
    // Static because Query is installed as a hook without an object. The values therefore outlive
    // a test, and Reset has to run before the next one.
    static inline std::atomic<int> monitors{1};
    static inline std::atomic<int> width{1920};
    static inline std::atomic<int> height{1080};
    // The three values are loaded one by one, so set them all before the finder's next pass to
    // have it see one consistent layout.
    static KMBDisplayLayout Query() { return KMBDisplayLayout{monitors.load(), width.load(), height.load()}; }
    static void Reset()
    {
        monitors.store(1);
        width.store(1920);
        height.store(1080);
    }
};
