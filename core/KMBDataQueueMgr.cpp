/*
 * Owns the table of ring queues that GetDataQueue hands out by index. The table has no lock, so
 * CreateDataQueueMgr must finish before other threads look queues up, and DestroyDataQueueMgr must
 * wait until they have stopped.
 */
#include "core/KMBDataQueueMgr.h"

namespace {

RingQ* g_dataQueues[kDataQueueCount] = {};

}  // namespace

uint32_t DataQueueCapacity(int index)
{
    if (index < 0 || index >= kDataQueueCount) {
        return 0;
    }
    switch (index) {
        case 1:
            return 8;
        case 11:
            return 1024;
        case 14:
        case 15:
            return 4;
        case 21:
            return 4096;
        default:
            return 128;
    }
}

int CreateDataQueueMgr()
{
    for (int i = 0; i < kDataQueueCount; ++i) {
        int rc = CreateRingQ(DataQueueCapacity(i), &g_dataQueues[i], i);
        if (rc != 0) {
            // Destroys the queues already built, so a failed start leaves each slot null.
            DestroyDataQueueMgr();
            return rc;
        }
    }
    return 0;
}

int DestroyDataQueueMgr()
{
    for (RingQ*& queue : g_dataQueues) {
        DestroyRingQ(queue);
        queue = nullptr;
    }
    return 0;
}

RingQ* GetDataQueue(int index)
{
    return index >= 0 && index < kDataQueueCount ? g_dataQueues[index] : nullptr;
}
