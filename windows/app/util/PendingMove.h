// Motion comes faster than a window repaints: a function keeps only the newest point for its window,
// and at most one posted call takes it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "windows/app/util/FramePacer.h"
#include "windows/ui/UIlib.h"

// x and y in one word, so a point is stored and taken whole.
inline uint64_t PackPoint(POINT point)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(point.x)) << 32) | static_cast<uint32_t>(point.y);
}

inline POINT UnpackPoint(uint64_t packed)
{
    return {static_cast<LONG>(static_cast<int32_t>(static_cast<uint32_t>(packed >> 32))),
            static_cast<LONG>(static_cast<int32_t>(static_cast<uint32_t>(packed)))};
}

struct PendingMove {
    std::atomic<uint64_t> point{0};
    std::atomic<bool> queued{false};
};

// Stores point; posts take(pending) to the window's thread unless a take posted earlier has not let
// the record go yet (PacedTake), in which case that take finds this point. The pending record is
// shared with the posted call, so it outlives its owner.
template <typename TakeFn>
void PostLatestPoint(const DuiLib::CWindowLink& link, const std::shared_ptr<PendingMove>& pending,
                     POINT point, TakeFn take)
{
    pending->point.store(PackPoint(point));
    if (pending->queued.exchange(true)) return;
    const bool posted = link.Post([pending, take = std::move(take)] { take(pending); });
    if (!posted) pending->queued.store(false);
}

// The window's side of PostLatestPoint, at most one move a display frame: a take that comes while the
// frame is busy holds the record until the frame's end, its queued flag still set, so that motion
// meanwhile only stores its point: one message a frame crosses to the window, not one a report, and
// the frame's end moves to the newest point. The window's thread only.
class PacedTake {
public:
    explicit PacedTake(UINT_PTR timerId) : m_pacer(timerId) {}

    // The posted take: true with the newest point when the move may go now (the caller makes it and
    // calls Went); false while the record waits for the frame's end.
    bool Take(HWND window, const std::shared_ptr<PendingMove>& pending, POINT* point)
    {
        if (!m_pacer.MayGoNow(window)) {
            m_held = pending;
            return false;
        }
        *point = Release(*pending);
        return true;
    }
    // In the window procedure: true when the message is the frame's end; then held says whether a
    // point waited for it (to be moved to now, followed by Went).
    bool IsFrameEnd(HWND window, UINT msg, WPARAM wParam, bool* held, POINT* point)
    {
        if (!m_pacer.IsFrameEnd(window, msg, wParam)) return false;
        *held = m_held != nullptr;
        if (m_held) *point = Release(*std::exchange(m_held, nullptr));
        return true;
    }
    // A point waits for the frame's end, or the frame is still running.
    bool Waits() const { return m_held != nullptr || m_pacer.TimerSet(); }
    // A move (or a draw that counts as one) went out now: the frame starts.
    void Went() { m_pacer.Went(); }
    // Whatever waits is forgotten: the next point stored posts a take again.
    void Drop(HWND window)
    {
        m_pacer.Cancel(window);
        if (m_held) std::exchange(m_held, nullptr)->queued.store(false);
    }

private:
    // Movers post again from here on; a point they store after this is not lost.
    static POINT Release(PendingMove& pending)
    {
        pending.queued.store(false);
        return UnpackPoint(pending.point.load());
    }

    FramePacer m_pacer;
    std::shared_ptr<PendingMove> m_held;
};
