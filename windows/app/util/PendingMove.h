// Motion comes faster than a window repaints: a function keeps only the newest point for its window,
// and the window takes it once a display frame on a steady tick that runs only while motion lasts.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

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
    // A point stored that the window has not taken yet.
    std::atomic<bool> fresh{false};
    // The window's tick runs, or a start is on its way to it: movers only store their point.
    std::atomic<bool> ticking{false};
};

// Stores point; posts start(pending) to the window's thread only when its tick is not running, so one
// message crosses per burst of motion, not one a report or a frame. The pending record is shared with
// the posted call, so it outlives its owner.
template <typename StartFn>
void PostLatestPoint(const DuiLib::CWindowLink& link, const std::shared_ptr<PendingMove>& pending,
                     POINT point, StartFn start)
{
    pending->point.store(PackPoint(point));
    pending->fresh.store(true);
    if (pending->ticking.exchange(true)) return;
    const bool posted = link.Post([pending, start = std::move(start)] { start(pending); });
    if (!posted) pending->ticking.store(false);
}

// The window's side of PostLatestPoint: the start moves to the newest point at once and sets one
// periodic window timer of a display frame; each tick moves to the point stored since, and the first
// tick that finds none kills the timer, so an idle window is never woken. The window's thread only.
class MoveTick {
public:
    static constexpr UINT kFrameMs = 16;

    explicit MoveTick(UINT_PTR timerId) : m_timerId(timerId) {}

    // The posted start: true with the newest point when there is one to move to now. The tick runs
    // from here until motion stops.
    bool Start(HWND window, const std::shared_ptr<PendingMove>& pending, POINT* point)
    {
        m_pending = pending;
        if (!m_running) {
            // Refused, nothing would take later points: the next one posts a start again.
            if (!::SetTimer(window, m_timerId, kFrameMs, nullptr)) {
                pending->ticking.store(false);
                m_pending.reset();
                return Take(*pending, point);
            }
            m_running = true;
        }
        return Take(*pending, point);
    }
    // In the window procedure: true when the message is the tick; then moved says whether a point
    // came since the last tick (to be moved to now).
    bool IsTick(HWND window, UINT msg, WPARAM wParam, bool* moved, POINT* point)
    {
        if (msg != WM_TIMER || wParam != m_timerId) return false;
        *moved = false;
        if (!m_running || !m_pending) {
            ::KillTimer(window, m_timerId);
            m_running = false;
            return true;
        }
        PendingMove& pending = *m_pending;
        if (Take(pending, point)) {
            *moved = true;
            return true;
        }
        // Motion stopped. A point stored after the flag went down either posts a start or, if it
        // came first, is taken here and the tick goes on.
        pending.ticking.store(false);
        if (pending.fresh.load() && !pending.ticking.exchange(true)) {
            *moved = Take(pending, point);
            return true;
        }
        Stop(window);
        return true;
    }
    // The tick runs (for tests and for what waits on it).
    bool Running() const { return m_running; }
    // A point stored before now is not moved to: what comes now places the window itself. The tick
    // stops at its next beat unless motion goes on.
    void Drop()
    {
        if (m_pending) m_pending->fresh.store(false);
    }
    // The posted start while the window takes no motion (hidden): the point is forgotten and no tick
    // starts; the next point posts a start again.
    static void Refuse(PendingMove& pending)
    {
        pending.fresh.store(false);
        pending.ticking.store(false);
    }

private:
    void Stop(HWND window)
    {
        ::KillTimer(window, m_timerId);
        m_running = false;
        m_pending.reset();
    }
    static bool Take(PendingMove& pending, POINT* point)
    {
        if (!pending.fresh.exchange(false)) return false;
        *point = UnpackPoint(pending.point.load());
        return true;
    }

    UINT_PTR m_timerId;
    bool m_running = false;
    std::shared_ptr<PendingMove> m_pending;
};
