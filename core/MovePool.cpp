/*
 * Lends out byte-buffer records and keeps returned ones for reuse. takeObj prefers a free record
 * and enlarges its buffer if needed, giveBack returns it, and close frees the idle ones. Records
 * still out at close are freed as they come back, so the pool must outlive them.
 */
#include "core/MovePool.h"

#include <new>

MovePool::~MovePool() { close(); }

MoveRecord* MovePool::takeObj(int size)
{
    std::lock_guard<KMBMutex> lock(m_lock);
    if (m_closed) return nullptr;
    if (size > m_minSize) m_minSize = size;

    MoveRecord* record = nullptr;
    if (!m_free.empty()) {
        record = m_free.back();
        m_free.pop_back();
    } else {
        record = new (std::nothrow) MoveRecord;
        if (!record) return nullptr;
    }
    // After requests for 100 and then 400, a request for 50 still gets 400 bytes. Replacing a
    // buffer drops its old contents.
    if (record->bufferSize < m_minSize) {
        delete[] record->buffer;
        record->buffer = new (std::nothrow) uint8_t[m_minSize]();
        if (!record->buffer) {
            delete record;
            return nullptr;
        }
        record->bufferSize = m_minSize;
    }
    record->dataLen = 0;
    record->exit_tag = 0;
    return record;
}

void MovePool::giveBack(MoveRecord* record)
{
    if (!record) return;
    std::lock_guard<KMBMutex> lock(m_lock);
    // After close nobody takes it again, so it goes now instead of leaking.
    if (m_closed) {
        FreeRecord(record);
        return;
    }
    m_free.push_back(record);
}

void MovePool::close()
{
    std::lock_guard<KMBMutex> lock(m_lock);
    // Makes a second close harmless, as when the destructor follows an explicit one.
    if (m_closed) return;
    m_closed = true;
    for (MoveRecord* record : m_free) FreeRecord(record);
    m_free.clear();
}

void MovePool::FreeRecord(MoveRecord* record)
{
    delete[] record->buffer;
    delete record;
}
