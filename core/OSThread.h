// Named worker thread. A subclass implements Run, usually as RunLoop over its owner's step:
//
//   class PlayOrStopThread : public OSThread {
//   public:
//       explicit PlayOrStopThread(FunctionMgr* owner) : OSThread("PlayOrStopThread"), m_owner(owner) {}
//       void Run() override { RunLoop([this] { return m_owner->RunPlayOrStopProc(); }); }
//   private:
//       FunctionMgr* m_owner;
//   };
//
// Stopping: Stop() waits for the thread without limit; Stop(limitMs) waits at most that long and then
// lets the thread go, counted in KMBThread::NotStoppedCount. Either, called from the thread itself, only
// sets the flag: the loop sees it and ends. The destructor sets the flag and, for a thread still
// running, waits boundedly (KMBThread::kDestroyJoinMs) before letting it go: Stop it before the object
// goes, as the subclass's part is already gone by then.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/KMBThread.h"

class OSThread {
public:
    explicit OSThread(const char* name = nullptr);
    virtual ~OSThread();
    OSThread(const OSThread&) = delete;
    OSThread& operator=(const OSThread&) = delete;

    // Clears the stop flag and runs Run on a new thread. Ignored while an earlier thread is still running.
    virtual void Start();
    // Sets the stop flag and waits, without limit, for the thread to end.
    virtual void Stop();
    // Sets the stop flag and waits at most limitMs. True once the thread has ended (or none ran); false
    // when it was let go, or when called from the thread itself.
    bool Stop(uint32_t limitMs);
    // For a thread that ends on a record of its own queue: waits at most limitMs for it to end without
    // setting the flag (a flag seen first would leave the record behind for the next start), then stops
    // it as Stop(0) does. True once it has ended.
    bool WaitEnd(uint32_t limitMs);
    virtual void Run() = 0;

    const std::string& GetName() const { return m_name; }
    bool IsStopped() const { return m_stop.load() != 0; }
    // Started and Run has not returned yet.
    bool IsRunning() const { return m_thread.Running(); }

protected:
    // Repeats step while the stop flag is clear; ends when step returns false.
    template <typename Step>
    void RunLoop(Step step)
    {
        while (!IsStopped()) {
            if (!step()) break;
        }
    }
    // A pause inside Run that Stop cuts short: true when stopping.
    bool WaitStopFor(uint32_t ms) { return m_thread.WaitStopFor(ms) || IsStopped(); }

private:
    // 1 while not running.
    std::atomic<uint8_t> m_stop{1};
    std::string m_name;
    KMBThread m_thread;
};
