// A bounded pool of records (at most capacity + 4) with a command queue of the given capacity.
// T needs a default constructor, Reset(int minSize) and Shrink().
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "core/BlockingQueue.h"
#include "core/CmdInfo.h"

template <typename T>
class ObjectManager {
public:
    explicit ObjectManager(int capacity)
        : m_maxObjs(capacity + 4), m_capacity(capacity), m_freeQueue(capacity + 4), m_objQueue(capacity)
    {
    }
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // A free record reset for minSize, or null when all records are out.
    T* newObj(int minSize = 0)
    {
        std::lock_guard<KMBMutex> lock(m_createLock);
        T* obj = m_freeQueue.poll(0);
        if (!obj && m_createdCount < m_maxObjs) {
            m_created.push_back(std::make_unique<T>());
            obj = m_created.back().get();
            ++m_createdCount;
        }
        if (obj) obj->Reset(minSize);
        return obj;
    }

    int putObj(T* obj)
    {
        if (!obj) return 1;
        m_objQueue.put(obj);
        return 0;
    }

    // Never waits: on a full queue the record goes back to the pool and 1 is returned.
    int offerObj(T* obj)
    {
        if (!obj) return 1;
        if (m_objQueue.offer(obj, 0) != 0) {
            printf(
                "ObjectManager::offerObj() failure, because: objQueue.offer(T* obj) "
                "failed.objQueue.size=%d.\n",
                m_objQueue.size());
            recycleObj(obj);
            return 1;
        }
        return 0;
    }

    T* takeObj() { return m_objQueue.take(); }

    void recycleObj(T* obj)
    {
        if (!obj) return;
        if (m_shrinkOnRecycle) obj->Shrink();
        m_freeQueue.put(obj);
    }

private:
    const int m_maxObjs;
    const int m_capacity;
    int m_createdCount = 0;
    const bool m_shrinkOnRecycle = true;
    BlockingQueue<T> m_freeQueue;
    BlockingQueue<T> m_objQueue;
    KMBMutex m_createLock;
    // Records live as long as the manager; consumers hand them back, never delete them.
    std::vector<std::unique_ptr<T>> m_created;
};

extern template class ObjectManager<CmdInfo>;
