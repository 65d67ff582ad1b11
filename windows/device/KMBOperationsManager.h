// The protocol side of the device link: the heart-beat, the device finder, the report parser's thread
// and the move dispatcher. The command senders any thread may call are in KMBCommandSender.h.
#pragma once

#include "core/BlockingQueue.h"
#include "core/MovePool.h"
#include "windows/device/KMBCommandSender.h"
#include "windows/device/KMBLinkState.h"

// Heart-beat: about once a second and at once after a mouse-mode change.
void ThreadSendCmdFunc(KMBQueueHandle* sendQueue);
// Opens a plugged-in receiver, notices several at once and watches the monitor layout, once a second.
void ThreadFindDevice();
// Report parser over data queue 3.
void ThreadRecvCmdFunc(KMBQueueHandle* recvQueue);
// Move dispatcher over the move queue.
void ThreadMoveThread();

// The parser's move queue and pool (16-byte records), shared with the dispatcher.
BlockingQueue<MoveRecord>& KMBMoveQueue();
MovePool& KMBMovePool();
// One record for the key state machine; false for the exit record.
bool DispatchMoveRecord(MoveRecord* record);
// Shutdown: an exit record wakes the dispatcher; leftovers go back to the pool afterwards.
void KMBWakeMoveDispatcher();
void KMBDrainMoveQueue();
