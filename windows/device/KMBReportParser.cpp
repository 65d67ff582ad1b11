/*
 * Decodes each report, judges what it says about the connection, and copies it into a pooled
 * record for the move queue while the device is connected. Connecting, parameter synchronising and
 * time-outs are pushed to the device manager as commands, so the parser does not wait for them.
 * HandleReport and CheckLinkTimeOut share the last report time and the last synchronised type,
 * which is why both belong on one thread.
 */
#include "windows/device/KMBReportParser.h"

#include <algorithm>
#include <cstring>

#include "core/KMBClock.h"
#include "core/KMBProtocol.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr uint64_t kLinkTimeOutMs = 5000;
constexpr int kMoveQueueLogThreshold = 10;

}  // namespace

KMBReportParser::KMBReportParser(BlockingQueue<MoveRecord>* moveQueue, MovePool* movePool)
    : m_moveQueue(moveQueue), m_movePool(movePool), m_lastReportMs(KMBNowMs())
{
}

void KMBReportParser::Stamp() { m_lastReportMs = KMBNowMs(); }

void KMBReportParser::HandleReport(DeviceMgr* devMgr, std::span<const uint8_t> report)
{
    // Comes before decoding, so even a refused report counts as a sign of life for the time-out.
    Stamp();
    const DeviceInputReport input = KMBDecodeInputReport(report);
    // Refused by the decoder: its zero link flags would read as unlinked and disconnect the device.
    if (!input.valid) {
        return;
    }
    const bool multiDevice = g_bIsMultiDevice.load();
    const bool reboot = g_bIsReboot.load();
    const bool initComplete = g_bIsInitComplete.load();
    if (devMgr == nullptr || multiDevice || reboot || input.isConnect == 0 || !initComplete) {
        // An unlinked report disconnects the device even during a reboot or before initialisation
        // is complete; a linked one is only logged and dropped in those states.
        if (input.isConnect == 0) {
            if (devMgr != nullptr) {
                devMgr->SetState(KMB_STATE_DISCONNECTED);
            }
        } else {
            WriteLog(KMB_LOG_ERROR,
                     "ThreadRecvCmdFunc() Error g_bIsMultiDevice:%d  g_bIsReboot:%d g_bIsInitComplete:%d",
                     multiDevice, reboot, initComplete);
        }
        return;
    }

    if (input.linked) {
        // An unrecognised kind falls back to the type the device manager already holds, so it does
        // not look like a device change below.
        m_devType = KMBLinkedDeviceKind(input).value_or(devMgr->GetDevType());
    }
    devMgr->SetCharging(input.charging ? 1 : 0);

    if (devMgr->GetState() == KMB_STATE_DISCONNECTED || devMgr->GetDevType() != m_devType) {
        // The report that triggers a connect produces no move record.
        devMgr->PushCmd(CMD_CONNECT_DEVICE, m_devType);
        return;
    }
    if (devMgr->GetState() != KMB_STATE_CONNECTED) {
        return;
    }
    if (MoveRecord* record = m_movePool->takeObj(kMoveRecordSize)) {
        std::memset(record->buffer, 0, kMoveRecordSize);
        // A 20-byte report is cut to 16 bytes; a 9-byte one leaves the last 7 bytes zero from the
        // memset.
        std::copy_n(report.begin(), std::min<size_t>(report.size(), kMoveRecordSize), record->buffer);
        record->buffer[KMB_INPUT_ADC_HIGH] = 0;
        // The key code alone: bit 7 is the charging flag, already with the device manager.
        record->buffer[KMB_INPUT_KEY_EVENT] = input.keyCode;
        record->dataLen = kMoveRecordSize;
        const int waiting = m_moveQueue->size();
        if (waiting > kMoveQueueLogThreshold) {
            WriteLog(KMB_LOG_INFO, "------ ThreadRecvCmdFunc _MovePos_queue size:%d", waiting);
        }
        KMBWorkQueued();
        if (m_moveQueue->offer(record, 0) != 0) {
            // Undoes the count made just before the offer, since no dispatcher will see this
            // record.
            KMBWorkDone();
            m_movePool->giveBack(record);
            WriteLog(KMB_LOG_INFO, "****** ThreadRecvCmdFunc offer size:%d", m_moveQueue->size());
        }
    }
    const int devType = devMgr->GetDevType();
    // Sends the parameters once per device type. The time-out resets the remembered type to -1, so
    // a returning device is synchronised again.
    if (devType != m_synchedDevType) {
        m_synchedDevType = devType;
        devMgr->PushCmd(CMD_SYNCH_DEVICE_PARAM, m_devType);
    }
}

void KMBReportParser::CheckLinkTimeOut(DeviceMgr* devMgr)
{
    if (devMgr == nullptr || devMgr->GetState() != KMB_STATE_CONNECTED) {
        return;
    }
    const uint64_t now = KMBNowMs();
    // The first test guards the unsigned subtraction. A gap of exactly 5000 ms still passes; 5001
    // ms is a time-out.
    if (now <= m_lastReportMs || now - m_lastReportMs <= kLinkTimeOutMs) {
        return;
    }
    m_synchedDevType = -1;
    // Restarts the count, so a link that still reads as connected is reported again only after
    // another full interval.
    m_lastReportMs = now;
    devMgr->PushCmd(CMD_CONNECT_TIMEOUT, m_devType);
}
