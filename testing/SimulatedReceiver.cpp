/*
 * Plays the device from both ends behind one mutex: written reports are decoded and kept in
 * writes_, while the Emit calls script input reports that wait in pending_ until a Read takes
 * them. The link, battery, charging and aux setters queue nothing, so a new value reaches a reader
 * with the next report BuildReport lays out. inputChanged_ is signalled both when a report is
 * queued and when one is taken, so blocked reads and WaitUntilRead share it; outputChanged_ serves
 * WaitForWrites. Unplugging empties pending_ but leaves the held state and writes_ as they were.
 */
#include "testing/SimulatedReceiver.h"

#include <algorithm>
#include <chrono>

SimulatedReceiver::SimulatedReceiver(const SimulatedReceiverIdentity& identity) : identity_(identity) {}

SimulatedReceiverIdentity SimulatedReceiver::Identity()
{
    std::lock_guard lock(mutex_);
    return identity_;
}

void SimulatedReceiver::SetIdentity(const SimulatedReceiverIdentity& identity)
{
    std::lock_guard lock(mutex_);
    identity_ = identity;
}

int SimulatedReceiver::Write(std::span<const uint8_t> report)
{
    std::lock_guard lock(mutex_);
    // Tested before the refusals, so a write that fails here neither uses one up nor counts in
    // refused_.
    if (!plugged_ || report.empty()) {
        return -1;
    }
    if (refuseNext_ > 0) {
        --refuseNext_;
        ++refused_;
        return -1;
    }
    SimulatedCommand written{std::vector<uint8_t>(report.begin(), report.end()),
                             KMBDecodeCommandReport(report)};
    // The answer is queued before Write returns, so a caller can read it at once. The optional is
    // tested for presence: a version of 0 is still answered.
    if (written.command.valid && written.command.commandCode == HID_CMD_VERSION && versionAnswer_) {
        pending_.push_back(VersionAnswerReport(*versionAnswer_));
        inputChanged_.notify_all();
    }
    writes_.push_back(std::move(written));
    outputChanged_.notify_all();
    return static_cast<int>(report.size());
}

void SimulatedReceiver::RefuseNextWrites(int count)
{
    std::lock_guard lock(mutex_);
    // Replaces what is left of an earlier count rather than adding to it; 0 ends the refusals.
    refuseNext_ = count;
}

std::vector<SimulatedCommand> SimulatedReceiver::Writes()
{
    std::lock_guard lock(mutex_);
    return writes_;
}

std::vector<DecodedCommand> SimulatedReceiver::Commands()
{
    std::lock_guard lock(mutex_);
    std::vector<DecodedCommand> commands;
    for (const SimulatedCommand& written : writes_) {
        if (written.command.valid) {
            commands.push_back(written.command);
        }
    }
    return commands;
}

int SimulatedReceiver::RefusedWriteCount()
{
    std::lock_guard lock(mutex_);
    return refused_;
}

void SimulatedReceiver::ClearWrites()
{
    std::lock_guard lock(mutex_);
    writes_.clear();
    refused_ = 0;
}

bool SimulatedReceiver::WaitForWrites(size_t count, uint32_t realTimeoutMs)
{
    std::unique_lock lock(mutex_);
    // Counts from the last ClearWrites, so writes accepted before this call satisfy it too. An
    // unplug wakes the wait but does not end it.
    return outputChanged_.wait_for(lock, static_cast<uint32_t>(realTimeoutMs),
                                   [&] { return writes_.size() >= count; });
}

void SimulatedReceiver::SetVersionAnswer(std::optional<int> version)
{
    std::lock_guard lock(mutex_);
    versionAnswer_ = version;
}

void SimulatedReceiver::SetLinkFlags(uint8_t isConnect)
{
    std::lock_guard lock(mutex_);
    isConnect_ = isConnect;
}

void SimulatedReceiver::SetBatteryAdc(uint16_t adcValue)
{
    std::lock_guard lock(mutex_);
    adcValue_ = adcValue;
}

void SimulatedReceiver::SetCharging(bool charging)
{
    std::lock_guard lock(mutex_);
    charging_ = charging;
}

void SimulatedReceiver::SetAuxStatus(uint8_t auxStatus)
{
    std::lock_guard lock(mutex_);
    auxStatus_ = auxStatus;
}

void SimulatedReceiver::EmitState()
{
    std::lock_guard lock(mutex_);
    Queue(BuildReport(0, 0));
}

void SimulatedReceiver::EmitKeys(uint8_t keyBits)
{
    std::lock_guard lock(mutex_);
    // BuildReport puts the charging bit into the same byte, so only key bits are held here.
    keyBits_ = keyBits & KMB_KEY_CODE_MASK;
    Queue(BuildReport(0, 0));
}

void SimulatedReceiver::EmitMotion(int8_t dx, int8_t dy)
{
    std::lock_guard lock(mutex_);
    // Motion is not held: the next EmitState or EmitKeys reports 0, 0 again.
    Queue(BuildReport(dx, dy));
}

void SimulatedReceiver::EmitOtherKeys(uint8_t otherKeyBits)
{
    std::lock_guard lock(mutex_);
    otherKeyBits_ = otherKeyBits;
    Queue(BuildReport(0, 0));
}

void SimulatedReceiver::EmitVersionAnswer(int version)
{
    std::lock_guard lock(mutex_);
    Queue(VersionAnswerReport(version));
}

void SimulatedReceiver::EmitRaw(std::span<const uint8_t> report)
{
    std::lock_guard lock(mutex_);
    Queue(std::vector<uint8_t>(report.begin(), report.end()));
}

void SimulatedReceiver::EmitRaw(std::initializer_list<uint8_t> report)
{
    EmitRaw(std::span<const uint8_t>(report.begin(), report.size()));
}

size_t SimulatedReceiver::PendingReports()
{
    std::lock_guard lock(mutex_);
    return pending_.size();
}

bool SimulatedReceiver::WaitUntilRead(uint32_t realTimeoutMs)
{
    std::unique_lock lock(mutex_);
    // Holds at once when nothing is queued, and also after Unplug, which clears the queue. It
    // tells that the reports were taken, not that the reader has finished with them.
    return inputChanged_.wait_for(lock, static_cast<uint32_t>(realTimeoutMs),
                                  [&] { return pending_.empty(); });
}

int SimulatedReceiver::Read(std::span<uint8_t> buffer, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // Being unplugged counts as ready, so that a blocked read wakes and TakeReport can return -1.
    auto ready = [&] { return !plugged_ || !pending_.empty(); };
    // Negative values must branch off before the cast, which would turn -1 into a wait of
    // 4294967295 ms. A time-out of 0 just polls.
    if (timeoutMs < 0) {
        inputChanged_.wait(lock, ready);
    } else if (!inputChanged_.wait_for(lock, static_cast<uint32_t>(timeoutMs), ready)) {
        return 0;
    }
    return TakeReport(buffer);
}

int SimulatedReceiver::Read(std::span<uint8_t> buffer, const std::function<bool()>& stop)
{
    std::unique_lock lock(mutex_);
    // stop() runs with mutex_ held, so it must not call the receiver's own locking methods. A
    // queued report still wins over a stop, because TakeReport looks at the queue alone.
    inputChanged_.wait(lock, [&] { return !plugged_ || !pending_.empty() || stop(); });
    return TakeReport(buffer);
}

int SimulatedReceiver::TakeReport(std::span<uint8_t> buffer)
{
    if (!plugged_) {
        return -1;
    }
    if (pending_.empty()) {
        return 0;
    }
    // The whole report leaves the queue even when the buffer is smaller: 16 bytes read into 5
    // return 5, and the next Read starts with the next report.
    std::vector<uint8_t> report = std::move(pending_.front());
    pending_.pop_front();
    // Wakes WaitUntilRead.
    inputChanged_.notify_all();
    const size_t n = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

void SimulatedReceiver::WakeReaders()
{
    // With the lock held, the wake cannot fall between a reader's stop test and its going to
    // sleep. What stop() looks at must change before this call.
    std::lock_guard lock(mutex_);
    inputChanged_.notify_all();
}

void SimulatedReceiver::Unplug()
{
    std::lock_guard lock(mutex_);
    plugged_ = false;
    pending_.clear();
    inputChanged_.notify_all();
    outputChanged_.notify_all();
}

void SimulatedReceiver::Plug()
{
    std::lock_guard lock(mutex_);
    // Nobody needs waking: reads do not wait while unplugged, they return -1.
    plugged_ = true;
}

bool SimulatedReceiver::IsPlugged()
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::vector<uint8_t> SimulatedReceiver::BuildReport(int8_t dx, int8_t dy)
{
    // Long enough for the last field written below even if the identity gives a shorter length; a
    // longer one leaves zeros at the end. The caller holds mutex_.
    std::vector<uint8_t> report(std::max(identity_.inputReportLength, KMB_INPUT_OTHER_KEY_EVENT + 1), 0);
    report[KMB_INPUT_REPORT_ID] = KMB_REPORT_ID;
    report[KMB_INPUT_IS_CONNECT] = isConnect_;
    // Low byte first: 0x0400 goes out as 0x00, then 0x04.
    report[KMB_INPUT_ADC_LOW] = static_cast<uint8_t>(adcValue_ & 0xFF);
    report[KMB_INPUT_ADC_HIGH] = static_cast<uint8_t>(adcValue_ >> 8);
    report[KMB_INPUT_KEY_EVENT] = static_cast<uint8_t>(keyBits_ | (charging_ ? KMB_STATUS_CHARGING : 0));
    report[KMB_INPUT_AUX_STATUS] = auxStatus_;
    report[KMB_INPUT_POINT_X] = static_cast<uint8_t>(dx);
    report[KMB_INPUT_POINT_Y] = static_cast<uint8_t>(dy);
    report[KMB_INPUT_OTHER_KEY_EVENT] = otherKeyBits_;
    return report;
}

std::vector<uint8_t> SimulatedReceiver::VersionAnswerReport(int version)
{
    std::vector<uint8_t> report(std::max(identity_.inputReportLength, KMB_INPUT_VERSION + 1), 0);
    report[KMB_INPUT_REPORT_ID] = KMB_REPORT_ID;
    report[KMB_INPUT_IS_CONNECT] = KMB_LINK_VERSION_ANSWER;
    // XOR with the same mask gives the version back to the reader. Only the low eight bits travel.
    report[KMB_INPUT_VERSION] = static_cast<uint8_t>(version ^ KMB_VERSION_XOR);
    return report;
}

void SimulatedReceiver::Queue(std::vector<uint8_t> report)
{
    if (!plugged_) {
        return;
    }
    pending_.push_back(std::move(report));
    // All waiters are woken, since waking just one could pick a WaitUntilRead caller and leave a
    // reader asleep.
    inputChanged_.notify_all();
}
