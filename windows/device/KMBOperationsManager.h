// The protocol side of the device link: command senders, the heart-beat, the device finder, the
// report parser's thread and the move dispatcher.
#pragma once

#include <cstdint>

#include "core/BlockingQueue.h"
#include "core/MovePool.h"
#include "windows/device/KMBControler.h"

constexpr int kMoveQueueCapacity = 100;
constexpr int kMoveRecordSize = 16;

// Queues HID_CMD_MOUSE_MODE (Mode1, Model2).
void SendHeartCommand(int mode1, int model2);
// Queue HID_CMD_MOTOR, HID_CMD_SENSITIVITY and HID_CMD_STANDBY_TIME: 1 (true) when queued; 0 (false)
// when no receiver is open, no node could be taken or the library is not running.
int SendMotorCmdFunc(int timeMs, int strength);
int SendSensitivityCmdFunc(int dpi, int rate);
bool SendTimeOutCmdFunc(uint32_t connectTimeOutMs, uint32_t unConnectTimeOutMs);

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
