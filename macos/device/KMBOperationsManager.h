// Device commands of Nelva's receiver link and the device-state values the report parser keeps.
#pragma once

#include <cstdint>

#include "core/KMBProtocol.h"

struct RingQ;

// Command functions: each queues its packet for the HID writer, only with a receiver open.
// 1, or 0 without a receiver.
int MouseModelSendCmdFunc();
// Time in 10 ms units; always 0.
int SendMotorCmdFunc(uint16_t timeUnits, int strength);
// 1 when queued.
int Sendgyro_spacingCmdFunc(int dpi, int rate);
// Both times in 10 ms units; 1 when queued.
int StandByTimeSettingCmdFunc(uint16_t linkedUnits, uint16_t unlinkedUnits);
// 1 when queued.
int VersionCmdFunc();

// Puts a packet on the HID writer's queue in a 2048-byte node: 0, the Mem_Alloc code, or -1 while the
// library does not run (before its start, or once its stop began).
int QueueCommandPacket(const DeviceCommandReport& packet);
// The library's start and stop. Once opened, packets go on the queue; closing refuses further ones and
// waits, bounded, for those being put: false when one is still inside, and the queue must then stay.
void OpenCommandQueue(RingQ* queue);
bool CloseCommandQueue(RingQ* queue);

// Milliseconds since 1970.
int64_t GetTickMs();
void SleepMs(uint32_t ms);

// Device-state values. The parser sets the first five from each report (only on a change); the
// central controller sets the two heart-beat values.
int GetConnectFlag();
void SetConnectFlag(int value);
int GetBatteryVolts();
void SetBatteryVolts(int value);
// keyEventType bits 0-3 and 7, 0 or 1 each.
int GetKeyPageUp();
void SetKeyPageUp(int value);
int GetKeyPageDown();
void SetKeyPageDown(int value);
int GetKeyDo();
void SetKeyDo(int value);
int GetKeyFun();
void SetKeyFun(int value);
int GetKeyStatus();
void SetKeyStatus(int value);
int GetModeByte();
void SetModeByte(int value);
// Mode1 and Model2 of the heart-beat.
int GetMouseModel();
void SetMouseModel(int value);
int GetMouseMute();
void SetMouseMute(int value);
// Back to the values of a fresh start.
void ResetDeviceState();
