/*
 * Runs a body on its own thread and lets the owner stop it within a time limit. Start creates a
 * State shared by the owner and the new thread; Main runs the body, then marks the State ended and
 * wakes whoever waits in Join. RequestStop only raises a flag, which the body sees through
 * StopRequested or WaitStopFor. A thread that outlasts its Join can be let go by Detach, and
 * g_notStopped counts it until Main finishes.
 */
#include "core/KMBThread.h"

#include <atomic>
#include <cstring>
#include <string>
#include <system_error>

#include "core/KMBClock.h"
#include "core/KMBSync.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

// Held by shared_ptr from both sides, so it outlives whichever of the owner and the thread goes
// first.
struct KMBThread::State {
    std::string name;
    Body body;
    std::atomic<bool> stop{false};
    KMBMutex lock;
    KMBCondVar changed;
    // Under lock.
    std::thread::id id;
    bool ended = false;
    bool detached = false;
};

namespace {

std::atomic<int> g_notStopped{0};

void NameCurrentThread(const std::string& name)
{
#ifdef _WIN32
    // Looked up at run time: older systems (and older Wine) lack it, and naming is only a help.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const SetDescription setDescription = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        FARPROC proc = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
        if (proc == nullptr) {
            kernel = GetModuleHandleW(L"kernelbase.dll");
            proc = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
        }
        return reinterpret_cast<SetDescription>(reinterpret_cast<void*>(proc));
    }();
    if (setDescription == nullptr) return;
    std::wstring wide(name.begin(), name.end());
    setDescription(GetCurrentThread(), wide.c_str());
#else
    // Linux takes 15 characters and refuses longer names outright.
    char cut[16] = {};
    // Copies at most 15 characters; the zeroed array supplies the terminator that strncpy omits
    // for longer names.
    std::strncpy(cut, name.c_str(), sizeof(cut) - 1);
    pthread_setname_np(pthread_self(), cut);
#endif
}

}  // namespace

KMBThread::KMBThread(std::shared_ptr<State> state) : state_(std::move(state)), view_(true) {}

KMBThread::~KMBThread()
{
    // The view that Main passes to the body has no std::thread, so its destruction ends here and
    // requests no stop.
    if (view_ || !thread_.joinable()) return;
    RequestStop();
    // A body that destroys its own owner cannot join itself, so it goes straight to Detach.
    // Leaving thread_ joinable would call std::terminate.
    if (IsCurrentThread() || !Join(kDestroyJoinMs)) Detach();
}

bool KMBThread::Start(const char* name, Body body)
{
    if (view_ || !body) return false;
    if (thread_.joinable()) {
        if (Running()) return false;
        // The old thread has ended but is still joinable, and assigning a new std::thread over it
        // would terminate the process.
        thread_.join();
    }
    auto state = std::make_shared<State>();
    state->name = name ? name : "";
    state->body = std::move(body);
    // Published before the thread exists, so its own calls never race with this assignment.
    state_ = state;
    try {
        thread_ = std::thread(&KMBThread::Main, std::move(state));
    } catch (const std::system_error&) {
        // Without this, Running would report a thread that never existed, and Join would wait for
        // an end that never comes.
        state_.reset();
        return false;
    }
    return true;
}

void KMBThread::Main(std::shared_ptr<State> state)
{
    NameCurrentThread(state->name);
    {
        std::lock_guard<KMBMutex> guard(state->lock);
        state->id = std::this_thread::get_id();
    }
    {
        KMBThread self(state);
        state->body(self);
    }
    // The body's captures go before anyone hears of the end.
    state->body = nullptr;
    // The end mark and the counter change under one lock hold, so Detach sees the thread either
    // still running or fully ended.
    std::lock_guard<KMBMutex> guard(state->lock);
    state->ended = true;
    // An id may be handed to a later thread.
    state->id = std::thread::id();
    if (state->detached) g_notStopped.fetch_sub(1);
    state->changed.notify_all();
}

void KMBThread::RequestStop()
{
    std::shared_ptr<State> state = state_;
    if (!state) return;
    {
        std::lock_guard<KMBMutex> guard(state->lock);
        // The flag is atomic for readers without the lock, but it is set under the lock so that
        // WaitStopFor cannot miss the notify between its test and its sleep.
        state->stop.store(true);
        state->changed.notify_all();
    }
    KMBWakeSleepers();
}

bool KMBThread::StopRequested() const { return state_ && state_->stop.load(); }

bool KMBThread::WaitStopFor(uint32_t ms)
{
    std::shared_ptr<State> state = state_;
    if (!state) {
        KMBSleepMs(ms);
        return false;
    }
    // When the clock is not the real one the pause must follow it, and changed.wait_for runs on
    // real time only.
    if (!KMBClockIsReal()) {
        return KMBSleepMsUnless(ms, [&state] { return state->stop.load(); });
    }
    std::unique_lock<KMBMutex> lock(state->lock);
    return state->changed.wait_for(lock, ms, [&state] { return state->stop.load(); });
}

bool KMBThread::Join(uint32_t limitMs)
{
    if (!state_) return true;
    // The body would otherwise wait for its own end until the limit ran out.
    if (IsCurrentThread()) return false;
    {
        std::unique_lock<KMBMutex> lock(state_->lock);
        // A limit of 0 just tests whether the thread has ended.
        if (!state_->changed.wait_for(lock, limitMs, [this] { return state_->ended; })) return false;
    }
    // Main has set ended, so all that is left to wait for is its return.
    if (thread_.joinable()) thread_.join();
    return true;
}

void KMBThread::Detach()
{
    if (view_ || !thread_.joinable()) return;
    {
        std::lock_guard<KMBMutex> guard(state_->lock);
        // Tested and counted under the lock Main ends with, so each addition here is matched by
        // exactly one subtraction there.
        if (!state_->ended) {
            state_->detached = true;
            g_notStopped.fetch_add(1);
        }
    }
    if (state_->detached) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void KMBThread::LetRun()
{
    if (view_ || !thread_.joinable()) return;
    // detached stays false, so Main leaves the counter alone when this thread ends.
    thread_.detach();
}

int KMBThread::NotStoppedCount() { return g_notStopped.load(); }

bool KMBThread::Running() const
{
    std::shared_ptr<State> state = state_;
    if (!state) return false;
    std::lock_guard<KMBMutex> guard(state->lock);
    return !state->ended;
}

bool KMBThread::IsCurrentThread() const
{
    std::shared_ptr<State> state = state_;
    if (!state) return false;
    std::lock_guard<KMBMutex> guard(state->lock);
    return state->id == std::this_thread::get_id();
}
