// The listening thread of a loopback messenger: a wake pipe lets a stop end the thread's blocking
// poll at once. The owner keeps the thread, its stop flag and the pipe under its own lock.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

// Both ends -1 when the pipe cannot be made.
inline void KMBOpenWakePipe(int (&wakeFds)[2])
{
    if (::pipe2(wakeFds, O_CLOEXEC) != 0) wakeFds[0] = wakeFds[1] = -1;
}

// Tells the thread to stop, wakes it and waits for it, then closes the pipe and runs afterStop, under
// the lock. False when no thread was running.
template <class AfterStop>
bool KMBStopListenThread(std::mutex& mutex, std::thread& thread, std::atomic<bool>& stop, int (&wakeFds)[2],
                         AfterStop afterStop)
{
    std::thread running;
    {
        std::lock_guard lock(mutex);
        if (!thread.joinable()) return false;
        stop.store(true);
        if (wakeFds[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(wakeFds[1], &byte, 1);
        }
        running = std::move(thread);
    }
    // Joined outside the lock, which the thread may take on its way out.
    running.join();
    std::lock_guard lock(mutex);
    for (int& fd : wakeFds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    afterStop();
    return true;
}

inline bool KMBStopListenThread(std::mutex& mutex, std::thread& thread, std::atomic<bool>& stop,
                                int (&wakeFds)[2])
{
    return KMBStopListenThread(mutex, thread, stop, wakeFds, [] {});
}
