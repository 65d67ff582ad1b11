// The output commands any thread may send to the receiver: each builds its packet into a command
// node and queues it for the HID writer (data queue 0).
#pragma once

#include <cstdint>

// Queues HID_CMD_MOUSE_MODE (Mode1, Model2); it counts as the last heart-beat.
void SendHeartCommand(int mode1, int model2);
// Queue HID_CMD_MOTOR, HID_CMD_SENSITIVITY and HID_CMD_STANDBY_TIME: 1 (true) when queued; 0 (false)
// when no receiver is open, no node could be taken or the library is not running.
int SendMotorCmdFunc(int timeMs, int strength);
int SendSensitivityCmdFunc(int dpi, int rate);
// HID_CMD_SENSITIVITY for a caller that must not wait (the window's thread while a slider moves): 0
// also when the queue is full, and the command is then dropped.
int OfferSensitivityCmdFunc(int dpi, int rate);
bool SendTimeOutCmdFunc(uint32_t connectTimeOutMs, uint32_t unConnectTimeOutMs);

// When HID_CMD_MOUSE_MODE was queued last (clock seam), by the heart-beat or SendHeartCommand.
uint64_t KMBLastHeartBeatMs();
void KMBStampHeartBeat();
