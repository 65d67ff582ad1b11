// The listening thread of a loopback messenger: a wake pipe lets a stop end the thread's blocking
// poll at once. The owner keeps the thread and the pipe under its own lock.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <utility>

#include "core/KMBThread.h"

// How long a stop waits for the listening thread before letting it go.
constexpr uint32_t kKMBListenJoinMs = KMBThread::kDestroyJoinMs;

// Both ends -1 when the pipe cannot be made.
inline void KMBOpenWakePipe(int (&wakeFds)[2])
{
    if (::pipe2(wakeFds, O_CLOEXEC) != 0) wakeFds[0] = wakeFds[1] = -1;
}

// Tells the thread to stop, wakes it and waits for it (bounded), then closes the pipe and runs
// afterStop, under the lock. False when no thread was running.
template <class AfterStop>
bool KMBStopListenThread(std::mutex& mutex, std::unique_ptr<KMBThread>& thread, int (&wakeFds)[2],
                         AfterStop afterStop)
{
    std::unique_ptr<KMBThread> running;
    {
        std::lock_guard lock(mutex);
        if (!thread) return false;
        thread->RequestStop();
        if (wakeFds[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(wakeFds[1], &byte, 1);
        }
        running = std::move(thread);
    }
    // Joined outside the lock, which the thread may take on its way out.
    const bool ended = running->Join(kKMBListenJoinMs);
    if (!ended) running->Detach();
    std::lock_guard lock(mutex);
    for (int& fd : wakeFds) {
        // A thread let go may still poll the pipe: its ends stay open rather than be reused under it.
        if (fd >= 0 && ended) ::close(fd);
        fd = -1;
    }
    afterStop();
    return true;
}

inline bool KMBStopListenThread(std::mutex& mutex, std::unique_ptr<KMBThread>& thread, int (&wakeFds)[2])
{
    return KMBStopListenThread(mutex, thread, wakeFds, [] {});
}
