// Bounded queue of pointers shared by any number of producers and consumers.
// put/take wait without limit; offer/poll wait at most the given milliseconds, once.
#pragma once

#include <deque>
#include <mutex>

#include "core/KMBSync.h"

template <typename T>
class BlockingQueue {
public:
    explicit BlockingQueue(int capacity) : m_capacity(capacity) {}
    BlockingQueue(const BlockingQueue&) = delete;
    BlockingQueue& operator=(const BlockingQueue&) = delete;

    // A null item is ignored.
    void put(T* item)
    {
        if (!item) return;
        std::unique_lock<KMBMutex> lock(m_lock);
        m_notFull.wait(lock, [this] { return !Full(); });
        m_items.push_back(item);
        m_notEmpty.notify_one();
    }

    T* take()
    {
        std::unique_lock<KMBMutex> lock(m_lock);
        m_notEmpty.wait(lock, [this] { return !m_items.empty(); });
        return PopFront();
    }

    // 0 when queued, 1 when the queue stayed full. A null item is not queued and gives 0.
    int offer(T* item, int ms)
    {
        if (!item) return 0;
        std::unique_lock<KMBMutex> lock(m_lock);
        if (Full() && ms > 0) {
            m_notFull.wait_for(lock, static_cast<uint32_t>(ms), [this] { return !Full(); });
        }
        if (Full()) return 1;
        m_items.push_back(item);
        m_notEmpty.notify_one();
        return 0;
    }

    // Null when nothing came within the time.
    T* poll(int ms)
    {
        std::unique_lock<KMBMutex> lock(m_lock);
        if (m_items.empty() && ms > 0) {
            m_notEmpty.wait_for(lock, static_cast<uint32_t>(ms), [this] { return !m_items.empty(); });
        }
        if (m_items.empty()) return nullptr;
        return PopFront();
    }

    int size()
    {
        std::lock_guard<KMBMutex> lock(m_lock);
        return static_cast<int>(m_items.size());
    }

private:
    bool Full() const { return static_cast<int>(m_items.size()) >= m_capacity; }

    T* PopFront()
    {
        T* item = m_items.front();
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }

    KMBMutex m_lock;
    std::deque<T*> m_items;
    const int m_capacity;
    KMBCondVar m_notEmpty;
    KMBCondVar m_notFull;
};

extern template class BlockingQueue<void>;
