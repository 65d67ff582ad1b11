#include "windows/device/KMBHidThreadManager.h"

#include <cstring>

#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr uint32_t kBatch = 256;
constexpr uint32_t kBatchWaitMs = 1000;

}  // namespace

void ThreadSendCommandFunc(KMBQueueHandle* sendQueue)
{
    while (g_bIsRunning.load()) {
        if (sendQueue == nullptr || sendQueue->queue == nullptr) {
            WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pSendQ = Null !");
            return;
        }
        void* items[kBatch];
        uint32_t count = 0;
        DeRingQTimeout(sendQueue->queue, items, kBatch, &count, kBatchWaitMs);
        for (uint32_t i = 0; i < count; ++i) {
            auto* node = static_cast<MemNode*>(items[i]);
            if (node == nullptr) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pMemNode = Null !");
                KMBSleep(100);
                continue;
            }
            if (node->stop_tag == 1) {
                KMB_MEM_FREE(node);
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pMemNode->stop_tag = 1!");
                // Whatever came after the stop node is not sent; its nodes go back all the same.
                for (uint32_t j = i + 1; j < count; ++j) {
                    if (items[j] != nullptr) {
                        KMB_MEM_FREE(static_cast<MemNode*>(items[j]));
                    }
                }
                break;
            }
            if (hid_SendCommod(node->data, node->data_len) == -1) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() Call hid_SendCommod() Error,irstCode =%d!",
                         0);
            }
            int rc = KMB_MEM_FREE(node);
            if (rc != 0) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() Call Mem_Free()  Error,irstCode = %d!", rc);
                return;
            }
        }
    }
}

void ThreadRecvCommandFunc(KMBQueueHandle* recvQueue)
{
    while (g_bIsRunning.load()) {
        if (!GetCommandHid()) {
            // No receiver open: poll every 5 ms without taking a node.
            KMBSleepWhileRunning(5);
            continue;
        }
        MemNode* node = nullptr;
        int rc = KMB_MEM_ALLOC(&node, kReadNodeSize);
        if (rc != 0) {
            WriteLog(KMB_LOG_ERROR, "ThreadRecvCommandFunc() Call  Mem_Alloc() Error,irstCode = %d!", rc);
            KMBSleepWhileRunning(100);
            continue;
        }
        std::memset(node->data, 0, static_cast<size_t>(node->capacity));
        int length = 0;
        if (RecvFrom(GetCommandHid(), node->data, static_cast<uint32_t>(node->capacity), &length) == -1) {
            // No receiver open: poll every 5 ms.
            KMB_MEM_FREE(node);
            KMBSleepWhileRunning(5);
            continue;
        }
        if (length > 0 && node->data[0] == KMB_REPORT_ID && recvQueue != nullptr &&
            recvQueue->queue != nullptr) {
            node->data_len = length;
            EnRingQWait(recvQueue->queue, node);
        } else {
            WriteLog(KMB_LOG_ERROR, "ThreadRecvCommandFunc CMD Recv NO KambryData");
            KMB_MEM_FREE(node);
        }
    }
}
