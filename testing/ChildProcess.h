// Waiting for and ending a process a native test started: always within a bound, so a program that
// does not end fails the test rather than hangs it.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>

#include "testing/TestWait.h"

// The child's exit status (128 + the signal when one ended it), or -1 while it still runs after the
// bound. Reaps it.
inline int WaitForChild(pid_t pid, std::chrono::milliseconds bound)
{
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, bound,
                   std::chrono::milliseconds(10))) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Kills the child and reaps it; false when it still runs after the bound.
inline bool EndChild(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(5))
{
    kill(pid, SIGKILL);
    return WaitForChild(pid, bound) != -1;
}
