// The 22 data queues between the device link library's threads.
#pragma once

#include "core/KMBRingQueue.h"

constexpr int kDataQueueCount = 22;
constexpr int kQueueHidOut = 0;
constexpr int kQueueHidIn = 3;
constexpr int kQueueLog = 17;

int CreateDataQueueMgr();
int DestroyDataQueueMgr();
// Null before CreateDataQueueMgr or after DestroyDataQueueMgr.
RingQ* GetDataQueue(int index);
uint32_t DataQueueCapacity(int index);
