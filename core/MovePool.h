// Pool of byte-buffer records for move data; buffers only grow, to the largest size asked for.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/KMBSync.h"

struct MoveRecord {
    uint8_t* buffer = nullptr;
    int bufferSize = 0;
    int dataLen = 0;
    // 1 ends the consumer's loop.
    int exit_tag = 0;
};

class MovePool {
public:
    MovePool() = default;
    ~MovePool();
    MovePool(const MovePool&) = delete;
    MovePool& operator=(const MovePool&) = delete;

    // A record with at least `size` bytes (and at least every size asked for before), or null
    // when the pool is closed or memory ran out.
    MoveRecord* takeObj(int size);
    void giveBack(MoveRecord* record);
    // Frees every free record; later takes give null.
    void close();

private:
    static void FreeRecord(MoveRecord* record);

    KMBMutex m_lock;
    int m_minSize = 1;
    bool m_closed = false;
    std::vector<MoveRecord*> m_free;
};
