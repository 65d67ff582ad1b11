// The two I/O threads between the receiver's handles and data queues 0 and 3.
#pragma once

#include "windows/device/KMBControler.h"

// HID writer: sends the packets of data queue 0 until it takes a stop node or the library stops.
void ThreadSendCommandFunc(KMBQueueHandle* sendQueue);
// HID reader: puts each input report with our report id on data queue 3.
void ThreadRecvCommandFunc(KMBQueueHandle* recvQueue);
