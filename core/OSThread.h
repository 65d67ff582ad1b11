// Named worker thread. A subclass implements Run, usually as RunLoop over its owner's step:
//
//   class PlayOrStopThread : public OSThread {
//   public:
//       explicit PlayOrStopThread(FunctionMgr* owner) : OSThread("PlayOrStopThread"), m_owner(owner) {}
//       void Run() override { RunLoop([this] { return m_owner->RunPlayOrStopProc(); }); }
//   private:
//       FunctionMgr* m_owner;
//   };
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class OSThread {
public:
    explicit OSThread(const char* name = nullptr);
    // Does not stop the thread: Stop it before the object goes.
    virtual ~OSThread();
    OSThread(const OSThread&) = delete;
    OSThread& operator=(const OSThread&) = delete;

    // Clears the stop flag and runs Run on a new thread. Ignored while an earlier thread is still running.
    virtual void Start();
    // Sets the stop flag and waits, without limit, for the thread to end.
    virtual void Stop();
    virtual void Run() = 0;

    const std::string& GetName() const { return m_name; }
    bool IsStopped() const { return m_stop.load() != 0; }

protected:
    // Repeats step while the stop flag is clear; ends when step returns false.
    template <typename Step>
    void RunLoop(Step step)
    {
        while (!IsStopped()) {
            if (!step()) break;
        }
    }

private:
    void ThreadProc();

    // 1 while not running.
    std::atomic<uint8_t> m_stop{1};
    std::string m_name;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
