// Motion comes faster than a window repaints: a function keeps only the newest point for its window,
// and at most one posted call takes it.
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
    std::atomic<bool> queued{false};
};

// Stores point; posts move(point) to the window's thread unless a call posted earlier has not run yet,
// in which case that call takes this point when its turn comes. The pending record is shared with the
// posted call, so it outlives its owner.
template <typename MoveFn>
void PostLatestPoint(const DuiLib::CWindowLink& link, const std::shared_ptr<PendingMove>& pending,
                     POINT point, MoveFn move)
{
    pending->point.store(PackPoint(point));
    if (pending->queued.exchange(true)) return;
    const bool posted = link.Post([pending, move = std::move(move)] {
        pending->queued.store(false);
        move(UnpackPoint(pending->point.load()));
    });
    if (!posted) pending->queued.store(false);
}
