// The one thread of the library: every worker, reader and writer thread runs on it.
//
//   KMBThread worker;
//   worker.Start("HeartBeat", [](KMBThread& self) {
//       while (!self.WaitStopFor(1000)) SendHeartBeat();
//   });
//   ...
//   worker.RequestStop();
//   if (!worker.Join(3000)) worker.Detach();
//
// Stopping is always bounded: a thread that does not end within the limit is let go and counted
// (NotStoppedCount) rather than waited for without end or left joinable for std::terminate.
//
// Start, Join, Detach and the destructor belong to the owner's thread; RequestStop, StopRequested,
// Running and IsCurrentThread may be called from any thread, the body's included. The body's own
// `self` stays valid after a Detach, even once the owning object is gone: it runs on the thread's own
// state. What else the body reaches after a Detach is its own affair.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class KMBThread {
public:
    using Body = std::function<void(KMBThread& self)>;

    // How long the destructor waits for a thread still running before it lets it go.
    static constexpr uint32_t kDestroyJoinMs = 3000;

    KMBThread() = default;
    ~KMBThread();
    KMBThread(const KMBThread&) = delete;
    KMBThread& operator=(const KMBThread&) = delete;

    // Runs body on a new thread named name (cut to what the system takes). False when a thread is
    // already running or could not be created. An earlier thread that has ended is joined first.
    bool Start(const char* name, Body body);
    // Sets the stop flag and wakes WaitStopFor; the body decides when to end.
    void RequestStop();
    bool StopRequested() const;
    // The body's interruptible pause, on the clock seam: true as soon as stop was requested.
    bool WaitStopFor(uint32_t ms);
    // True once the thread has ended and been joined, or when none was started; false while it still
    // runs after limitMs, or when called from the thread itself.
    bool Join(uint32_t limitMs);
    // After a failed Join: lets the thread go. Counted until it ends; an ended thread is joined instead.
    void Detach();
    // For a thread meant to run on with the process (a queue engine's worker, a child reaper): lets it
    // go at once without counting it as one that would not stop.
    void LetRun();
    // Threads let go by Detach that are still running.
    static int NotStoppedCount();

    // Started and its body has not returned yet.
    bool Running() const;
    bool IsCurrentThread() const;

private:
    struct State;
    // The body's view of its own thread.
    explicit KMBThread(std::shared_ptr<State> state);
    static void Main(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
    bool view_ = false;
};
