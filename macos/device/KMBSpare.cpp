/*
 * Keeps small keyed records in a linked list, queues a key-code packet, converts numbers and
 * version text, and appends timestamped lines to a text file. The list functions share one layout:
 * the head holds no record, so walks start after it, and insertion keeps keys unique, so a search
 * stops at its first match. The list has no lock of its own, whereas threads share the text log's
 * one open file under a mutex.
 */
#include "macos/device/KMBSpare.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "core/KMBClock.h"
#include "core/KMBLog.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/device/KMBOperationsManager.h"

namespace {

// Needs a capacity of at least 1. The copy stops at capacity - 1 over zeroed memory, so 20
// characters into 16 bytes leave 15 and a terminator.
void CopyText(char* out, size_t capacity, const char* in)
{
    std::memset(out, 0, capacity);
    std::memcpy(out, in, strnlen(in, capacity - 1));
}

// Exact text comparison of the key, as far as a key reaches.
bool SameKey(const KMBMemRecord& record, const char* key)
{
    return std::strncmp(record.key, key, sizeof record.key) == 0;
}

void CopyFields(KMBMemRecord& to, const KMBMemRecord& from)
{
    // The local copy gets a terminator that from.text may lack, and keeps the text when to and
    // from are the same record, since CopyText clears its target first.
    char text[sizeof from.text];
    std::memcpy(text, from.text, sizeof text);
    text[sizeof text - 1] = '\0';
    CopyText(to.text, sizeof to.text, text);
    to.value16 = from.value16;
    to.value8 = from.value8;
    to.valueDouble = from.valueDouble;
    to.value32 = from.value32;
}

std::mutex g_textLogMutex;
FILE* g_textLog = nullptr;

char g_textBuffer[kGlobalTextBufferSize];

}  // namespace

KMBMemListNode* MemListCreate() { return new (std::nothrow) KMBMemListNode{}; }

void MemListFree(KMBMemListNode* list)
{
    while (list) {
        KMBMemListNode* next = list->next;
        delete list;
        list = next;
    }
}

int MemListInsert(KMBMemListNode* list, const KMBMemRecord* record)
{
    if (!list || !record) return -1;
    char key[sizeof record->key];
    std::memcpy(key, record->key, sizeof key);
    // Cut before the comparison, so duplicates are judged by the key as it will be stored.
    key[sizeof key - 1] = '\0';
    KMBMemListNode* last = list;
    for (KMBMemListNode* n = list->next; n; n = n->next) {
        if (SameKey(n->record, key)) return -2;
        // Ends at the tail, or stays at the head of an empty list, so the duplicate search also
        // finds where to append.
        last = n;
    }
    auto* node = new (std::nothrow) KMBMemListNode{};
    if (!node) return -3;
    CopyText(node->record.key, sizeof node->record.key, key);
    CopyFields(node->record, *record);
    last->next = node;
    return 0;
}

int MemListRemove(KMBMemListNode* list, const char* key)
{
    if (!list) return -1;
    if (!key) return 0;
    // Looking one entry ahead from the head lets the first entry be unlinked like the others.
    for (KMBMemListNode* prev = list; prev->next; prev = prev->next) {
        if (SameKey(prev->next->record, key)) {
            KMBMemListNode* gone = prev->next;
            prev->next = gone->next;
            delete gone;
            break;
        }
    }
    return 0;
}

int MemListGet(KMBMemListNode* list, KMBMemRecord* record)
{
    if (!list || !record) return -1;
    for (KMBMemListNode* n = list->next; n; n = n->next) {
        if (SameKey(n->record, record->key)) {
            CopyFields(*record, n->record);
            return 0;
        }
    }
    return -2;
}

int MemListSet(KMBMemListNode* list, const KMBMemRecord* record)
{
    if (!list || !record) return -1;
    for (KMBMemListNode* n = list->next; n; n = n->next) {
        if (SameKey(n->record, record->key)) {
            CopyFields(n->record, *record);
            break;
        }
    }
    return 0;
}

int MemListCount(const KMBMemListNode* list)
{
    if (!list) return -1;
    int count = 0;
    for (const KMBMemListNode* n = list->next; n; n = n->next) ++count;
    return count;
}

int SendKeyCode(int key)
{
    if (!IsHidDeviceOpen()) return 0;
    // QueueCommandPacket reports success as 0, which becomes 1 here.
    return QueueCommandPacket(KMBBuildKeyCode(KMBPacketForm::Mac, key)) == 0 ? 1 : 0;
}

void ThreadJudgeHidStatuFun(const std::atomic<bool>* stop)
{
    while (!stop || !stop->load()) {
        WriteLog(KMB_LOG_ERROR, "ThreadJudgeHidStatuFun() call FindNEWRuloDevice() Faile!");
        KMBSleepMs(500);
    }
}

void PutU16BE(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

uint16_t GetU16BE(const uint8_t* in) { return static_cast<uint16_t>(in[0] << 8 | in[1]); }

uint32_t GetU32BE(const uint8_t* in)
{
    // Widened before the shift: as an int, a first byte of 0x80 or more would reach the sign bit.
    return static_cast<uint32_t>(in[0]) << 24 | static_cast<uint32_t>(in[1]) << 16 |
           static_cast<uint32_t>(in[2]) << 8 | static_cast<uint32_t>(in[3]);
}

int ParseDottedVersion(const char* text, uint8_t version[4])
{
    if (!text) return 0;
    int parts[4] = {};
    const int read = std::sscanf(text, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    if (read <= 0) return 0;
    // Only the fields read are stored: "2.1" returns 2 and leaves version[2] and version[3] as
    // they were.
    for (int i = 0; i < read; ++i) version[i] = static_cast<uint8_t>(parts[i]);
    return read;
}

// With size 4, index 3 goes to 0.
uint32_t NextRingIndex(uint32_t index, uint32_t size) { return size == 0 ? 0 : (index + 1) % size; }

int64_t GetFileSize(const char* path)
{
    struct stat st {};
    if (!path || ::stat(path, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int WriteTextLog(const char* path, const char* text)
{
    // Held from the open to the flush, so lines of different threads stay whole and CloseTextLog
    // cannot close the file in between.
    std::lock_guard lock(g_textLogMutex);
    if (!g_textLog) {
        if (!path) return -1;
        g_textLog = std::fopen(path, "a");
        if (!g_textLog) return -1;
    }
    const KMBLocalTime t = KMBLocalNow();
    const int n = std::fprintf(g_textLog, "[%04d-%02d-%02d %02d:%02d:%02d.%03d]%s\n", t.year, t.month, t.day,
                               t.hour, t.minute, t.second, t.millisecond, text ? text : "");
    std::fflush(g_textLog);
    return n < 0 ? -1 : 0;
}

void CloseTextLog()
{
    std::lock_guard lock(g_textLogMutex);
    if (g_textLog) std::fclose(g_textLog);
    g_textLog = nullptr;
}

char* GetGlobalTextBuffer() { return g_textBuffer; }

int GetDefaultHidStatus() { return 255; }
