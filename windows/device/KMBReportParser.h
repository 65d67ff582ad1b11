// Turns input reports into connection events for the device manager and move records for the move
// dispatcher. One instance lives on the parser thread; its state is that thread's alone.
#pragma once

#include <cstdint>
#include <span>

#include "core/BlockingQueue.h"
#include "core/MovePool.h"

class DeviceMgr;

constexpr int kMoveQueueCapacity = 100;
constexpr int kMoveRecordSize = 16;

class KMBReportParser {
public:
    // Times come from the clock seam; the link time-out counts from construction.
    KMBReportParser(BlockingQueue<MoveRecord>* moveQueue, MovePool* movePool);

    // One report taken from data queue 3 (stamps the time of the last report).
    void HandleReport(DeviceMgr* devMgr, std::span<const uint8_t> report);
    // After each batch: more than 5000 ms without a report while connected is a link time-out.
    void CheckLinkTimeOut(DeviceMgr* devMgr);
    // A node was taken (the null ones too).
    void Stamp();

    int DerivedDevType() const { return m_devType; }
    int SynchedDevType() const { return m_synchedDevType; }

private:
    BlockingQueue<MoveRecord>* m_moveQueue;
    MovePool* m_movePool;
    uint64_t m_lastReportMs;
    int m_devType = -1;
    int m_synchedDevType = -1;
};
