// A receiver that speaks the report protocol, for device tests of both programs. It knows nothing of
// SetupAPI or hidapi: each program's HID seam adapts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/KMBProtocol.h"
#include "core/KMBSync.h"

struct SimulatedReceiverIdentity {
    uint16_t vendorId = KMB_VENDOR_ID;
    uint16_t productId = KMB_PID_PRESENTER;
    uint16_t usagePage = KMB_USAGE_PAGE;
    uint16_t usage = KMB_USAGE;
    // Report id included: input bytes 0-15; output as the Windows capabilities give it.
    size_t inputReportLength = KMB_INPUT_REPORT_LENGTH;
    size_t outputReportLength = 33;

    bool Matches(uint16_t vendor, uint16_t product, uint16_t page, uint16_t use) const
    {
        return vendor == vendorId && product == productId && page == usagePage && use == usage;
    }
};

// One accepted output report, as written and as read back.
struct SimulatedCommand {
    std::vector<uint8_t> report;
    DecodedCommand command;
};

class SimulatedReceiver {
public:
    SimulatedReceiver() = default;
    explicit SimulatedReceiver(const SimulatedReceiverIdentity& identity);

    SimulatedReceiver(const SimulatedReceiver&) = delete;
    SimulatedReceiver& operator=(const SimulatedReceiver&) = delete;

    SimulatedReceiverIdentity Identity();
    void SetIdentity(const SimulatedReceiverIdentity& identity);

    // --- Output side ---
    // Bytes taken, or -1 when refused or unplugged. A version request is answered on the input side.
    int Write(std::span<const uint8_t> report);
    void RefuseNextWrites(int count);
    std::vector<SimulatedCommand> Writes();
    // Only the valid commands, in order of arrival.
    std::vector<DecodedCommand> Commands();
    int RefusedWriteCount();
    void ClearWrites();
    // Waits in real time until at least count reports were accepted; false on time-out.
    bool WaitForWrites(size_t count, uint32_t realTimeoutMs = 5000);

    // Version answers: nullopt makes the receiver ignore version requests.
    void SetVersionAnswer(std::optional<int> version);

    // --- Input side: the script. Each Emit... queues one report from the held state. ---
    // isConnect byte: 0 not linked, KMB_LINK_* bits otherwise.
    void SetLinkFlags(uint8_t isConnect);
    void SetBatteryAdc(uint16_t adcValue);
    void SetCharging(bool charging);
    void SetAuxStatus(uint8_t auxStatus);

    // A report of the held state with keys held, no motion.
    void EmitState();
    // Holds these keyEventType bits (0 releases) and emits.
    void EmitKeys(uint8_t keyBits);
    // Motion with the keys still held.
    void EmitMotion(int8_t dx, int8_t dy);
    // Holds these otherKeyEventType bits and emits.
    void EmitOtherKeys(uint8_t otherKeyBits);
    void EmitVersionAnswer(int version);
    // Any bytes, queued as they are (another report id, a short report ...).
    void EmitRaw(std::span<const uint8_t> report);
    void EmitRaw(std::initializer_list<uint8_t> report);

    size_t PendingReports();
    // Waits in real time until every queued report was read; false on time-out.
    bool WaitUntilRead(uint32_t realTimeoutMs = 5000);

    // Next queued report into buffer: bytes copied (truncated to the buffer), 0 when nothing came in
    // timeoutMs of real time, -1 while unplugged. A negative time-out waits until a report or an unplug.
    int Read(std::span<uint8_t> buffer, int timeoutMs);
    // The same without a time-out, and 0 once stop() holds; stop() is looked at again on WakeReaders.
    int Read(std::span<uint8_t> buffer, const std::function<bool()>& stop);
    // Blocked reads look at their stop test again.
    void WakeReaders();

    // Reads and writes fail until Plug; queued reports are lost, blocked reads return at once, and
    // nothing is queued until then.
    void Unplug();
    void Plug();
    bool IsPlugged();

private:
    // Under the lock: the next queued report into buffer, 0 when none, -1 while unplugged.
    int TakeReport(std::span<uint8_t> buffer);
    std::vector<uint8_t> BuildReport(int8_t dx, int8_t dy);
    void Queue(std::vector<uint8_t> report);
    std::vector<uint8_t> VersionAnswerReport(int version);

    // The platform's own primitives: under Wine a standard condition variable costs a server round trip
    // per wake, which would dwarf the road the benchmarks measure.
    KMBMutex mutex_;
    KMBCondVar inputChanged_;
    KMBCondVar outputChanged_;
    SimulatedReceiverIdentity identity_;
    bool plugged_ = true;

    std::vector<SimulatedCommand> writes_;
    int refuseNext_ = 0;
    int refused_ = 0;
    std::optional<int> versionAnswer_ = 2;

    uint8_t isConnect_ = KMB_LINK_LINKED | KMB_LINK_PRESENTER;
    uint16_t adcValue_ = 0x0400;
    bool charging_ = false;
    uint8_t auxStatus_ = 0;
    uint8_t keyBits_ = 0;
    uint8_t otherKeyBits_ = 0;
    std::deque<std::vector<uint8_t>> pending_;
};
