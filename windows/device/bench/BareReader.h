// The bare-reader floor of the road benchmarks: the same reports at the same rate read straight off
// the simulated receiver's seam by one thread, with no library. What any road over the simulated
// receiver costs at least; the road's figures include it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/KMBProtocol.h"
#include "testing/SimulatedReceiver.h"
#include "testing/TestWait.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace winebench {

// The share of a core (program, server and display; the emitter's own CPU left out) of reports
// motion reports read by one thread at ratePerSecond; -1 when it cannot be read.
inline double MeasureBareReader(const WinePids& pids, int reports, int ratePerSecond)
{
    SimulatedReceiver receiver;
    SimulatedHidSeam seam(receiver);
    const std::vector<KMBHidCollection> collections = seam.Enumerate();
    if (collections.empty()) return -1;
    const KMBHidHandle handle = seam.OpenForRead(collections.front().path);
    std::atomic<int> received{0};
    std::thread reader([&] {
        uint8_t report[64];
        while (received.load() < reports) {
            if (seam.Read(handle, report, KMB_INPUT_REPORT_LENGTH) == 0) return;
            received.fetch_add(1);
        }
    });
    std::vector<Clock::time_point> emitted(static_cast<size_t>(reports));
    CpuMeter cpu(pids.program, pids.server);
    cpu.Start();
    const double emitterCpuMs = EmitPaced(ratePerSecond, emitted, [&](size_t n) {
        receiver.EmitMotion(static_cast<int8_t>(n & 0x7F), static_cast<int8_t>((n >> 7) & 0x7F));
    });
    WaitUntil([&] { return received.load() >= reports; }, std::chrono::seconds(1));
    const double percent = cpu.TotalPercent(emitterCpuMs);
    seam.Cancel(handle);
    reader.join();
    seam.Close(handle);
    return percent;
}

// What pacing the reports costs with nothing emitted: the emitter's own CPU is left out, so what
// remains is what its sleeps cost other processes (Wine's server); near nothing when they wake none.
inline double MeasurePacingAlone(const WinePids& pids, int reports, int ratePerSecond)
{
    CpuMeter meter(pids.program, pids.server);
    meter.Start();
    std::vector<Clock::time_point> ticks(static_cast<size_t>(reports));
    const double emitterCpuMs = EmitPaced(ratePerSecond, ticks, [](size_t) {});
    return meter.TotalPercent(emitterCpuMs);
}

}  // namespace winebench
