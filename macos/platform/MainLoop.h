// The main thread's loop over the main queue. The program runs it in real time until stop; a test
// calls runUntilIdle instead and then inspects the result.
#pragma once

#include <cstddef>

namespace mk {

class MainLoop {
public:
    // On the calling thread: runs main-queue blocks and fires due timers until nothing more can
    // happen without the test: the main queue is empty, no other queue has work that can run (a
    // block parked in a semaphore, group or clock wait cannot) and no timer is due. Returns how many
    // main-queue blocks ran.
    static size_t runUntilIdle();
    static void run();
    // Ends run after the block that is running.
    static void stop();
    // The process's first thread, unless bindMainThread moved it.
    static bool isMainThread();
    static void bindMainThread();
};

}  // namespace mk
