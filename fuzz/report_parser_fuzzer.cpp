// Clikora's report parser over a run of input reports, with the device manager's state moved between
// them as its command thread would: connection events and move records must come out whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/BlockingQueue.h"
#include "core/MovePool.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBReportParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BlockingQueue<MoveRecord> moveQueue(kMoveQueueCapacity);
    MovePool movePool;
    DeviceMgr devMgr;
    KMBReportParser parser(&moveQueue, &movePool);
    g_bIsInitComplete.store(true);

    // Each step: a control byte, then a report of (low 4 bits + 1) bytes. Control bit 4 connects the
    // manager with the kind in bits 5-6; bit 7 lets the dispatcher take every waiting record.
    size_t at = 0;
    while (at < size) {
        const uint8_t control = data[at++];
        const size_t length = std::min<size_t>((control & 0x0F) + 1, size - at);
        if (control & 0x10) {
            devMgr.SetDevType((control >> 5) & 0x03);
            devMgr.SetState(KMB_STATE_CONNECTED);
        }
        parser.HandleReport(&devMgr, std::span<const uint8_t>(data + at, length));
        at += length;
        if (control & 0x80) {
            while (MoveRecord* record = moveQueue.poll(0)) {
                if (record->dataLen != kMoveRecordSize || record->buffer[0] != 0x0A) std::abort();
                movePool.giveBack(record);
            }
        }
        parser.CheckLinkTimeOut(&devMgr);
    }
    while (MoveRecord* record = moveQueue.poll(0)) movePool.giveBack(record);
    return 0;
}
