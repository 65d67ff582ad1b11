// Library functions without a caller in the program: a keyed record list, the key-code command and
// small conversions and file helpers. (FreeLogContext and EmptyRQ live with the log writer and the
// ring queue.)
#pragma once

#include <atomic>
#include <cstdint>

// One keyed record, packed to 95 bytes.
#pragma pack(push, 1)
struct KMBMemRecord {
    char key[16];   // at most 15 characters, zero-terminated
    char text[64];  // at most 63 characters, zero-terminated
    uint16_t value16;
    uint8_t value8;
    double valueDouble;
    uint32_t value32;
};
#pragma pack(pop)
static_assert(sizeof(KMBMemRecord) == 95, "the record is 95 bytes");

// A singly linked list behind an empty head entry.
struct KMBMemListNode {
    KMBMemRecord record;
    KMBMemListNode* next;
};

// The empty head of a new list; null without memory.
KMBMemListNode* MemListCreate();
// Frees the head and every entry.
void MemListFree(KMBMemListNode* list);
// Appends a copy: 0; -1 no list (or no record), -2 the key exists, -3 no memory.
int MemListInsert(KMBMemListNode* list, const KMBMemRecord* record);
// Unlinks and frees the first entry with the key: 0 (also when missing); -1 no list.
int MemListRemove(KMBMemListNode* list, const char* key);
// Copies the entry with record's key out into record: 0; -1 no list, -2 missing.
int MemListGet(KMBMemListNode* list, KMBMemRecord* record);
// Copies record's fields into the entry with its key: 0 (also when missing); -1 no list.
int MemListSet(KMBMemListNode* list, const KMBMemRecord* record);
// Entries after the head; -1 without a list.
int MemListCount(const KMBMemListNode* list);

// With a receiver open, queues the key-code packet 0A B2 04 51 03 key: 1 when queued, else 0.
int SendKeyCode(int key);
// Logs at ERROR every 500 ms until stop (when given) is set.
void ThreadJudgeHidStatuFun(const std::atomic<bool>* stop = nullptr);

void PutU16BE(uint8_t* out, uint16_t value);
uint16_t GetU16BE(const uint8_t* in);
uint32_t GetU32BE(const uint8_t* in);
// "%d.%d.%d.%d" into four bytes; the number of fields read (0 for none).
int ParseDottedVersion(const char* text, uint8_t version[4]);
// The index after index in a ring of size entries; 0 for an empty ring.
uint32_t NextRingIndex(uint32_t index, uint32_t size);
// Bytes, or -1.
int64_t GetFileSize(const char* path);
// Appends "[time] text\n" to the file, opened in append mode on the first call; later calls write
// to that same file. 0, or -1 when it cannot be opened or written.
int WriteTextLog(const char* path, const char* text);
// Closes the file of WriteTextLog; the next call opens its path again.
void CloseTextLog();
// A process-wide text buffer of kGlobalTextBufferSize bytes.
inline constexpr size_t kGlobalTextBufferSize = 1024;
char* GetGlobalTextBuffer();
// 255.
int GetDefaultHidStatus();
